// An engine for the browser tests of the level chooser: runs the real engine
// behind it, but announces the strength options as the test asks, whatever
// the real engine announces, and writes every line it is sent to a log.
//
//   node strength-engine.js --log FILE --elo MIN-MAX|none -- ENGINE [ARGS...]
//
// With `--elo 1000-1800` the engine announces UCI_LimitStrength and a UCI_Elo
// of that range; with `--elo none` it announces neither. Its setoption lines
// for them reach the real engine only if it announced them itself.
import { spawn } from 'node:child_process';
import { appendFileSync } from 'node:fs';

const STRENGTH = /^(UCI_LimitStrength|UCI_Elo)$/;

const argv = process.argv.slice(2);
const split = argv.indexOf('--');
const flags = {};
for (let i = 0; i + 1 < split; i += 2) flags[argv[i].replace(/^--/, '')] = argv[i + 1];
const [engine, ...engineArgs] = argv.slice(split + 1);
const range = flags.elo === 'none' ? null : flags.elo.split('-').map(Number);
const log = flags.log;

const child = spawn(engine, engineArgs, { stdio: ['pipe', 'pipe', 'inherit'] });
const ownOptions = new Set();

function lines(stream, each) {
  let pending = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    pending += chunk;
    const all = pending.split('\n');
    pending = all.pop();
    for (const line of all) each(line.replace(/\r$/, ''));
  });
}

lines(child.stdout, (line) => {
  const option = /^option name (.+?) type /.exec(line);
  if (option && STRENGTH.test(option[1])) { ownOptions.add(option[1]); return; }
  if (line === 'uciok' && range) {
    process.stdout.write('option name UCI_LimitStrength type check default false\n');
    process.stdout.write(`option name UCI_Elo type spin default ${range[0]} min ${range[0]} max ${range[1]}\n`);
  }
  process.stdout.write(`${line}\n`);
});

lines(process.stdin, (line) => {
  appendFileSync(log, `${line}\n`);
  const set = /^setoption name (\S+)/.exec(line);
  if (set && STRENGTH.test(set[1]) && !ownOptions.has(set[1])) return;
  if (child.stdin.writable) child.stdin.write(`${line}\n`);
});
process.stdin.on('end', () => child.stdin.end());
child.stdin.on('error', () => {});
child.on('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => { child.kill(signal); process.exit(1); });
