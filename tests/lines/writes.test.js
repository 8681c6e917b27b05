// Every line the engine prints goes out whole, in one write: a GUI that
// reads its pipe without waiting must never see part of a line. strace
// records every write of a session (every thread's), and each write to
// standard output must end a line. Sessions under UCI and xboard's two
// protocols, with two search threads, thinking lines, analysis and a
// MultiPV search, and the console.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Engine } from './referee.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ENGINE = resolve(process.env.BRANTOCK_ENGINE ?? join(here, '../../build/release/brantock'));
const WAIT_MS = 60000;

// The data of every write to file descriptor 1 in an strace log written
// with -xx (every byte as \xNN).
function writesToStdout(log) {
  const writes = [];
  for (const line of log.split('\n')) {
    const m = /write\(1, "((?:\\x[0-9a-f]{2})*)"(\.\.\.)?, \d+\)/.exec(line);
    if (!m) continue;
    assert.equal(m[2], undefined, `a write longer than strace shows: ${line.slice(0, 80)}`);
    writes.push(Buffer.from(m[1].replace(/\\x/g, ''), 'hex').toString('latin1'));
  }
  return writes;
}

// Runs a session under strace: steps of [line to send, pattern to wait for
// before the next step]. Returns the writes to standard output.
async function traced(args, steps) {
  const dir = mkdtempSync(join(tmpdir(), 'writes-'));
  const log = join(dir, 'trace');
  try {
    const engine = new Engine('strace', ['-f', '-qq', '-e', 'trace=write', '-e', 'signal=none', '-s', '1000000',
                                         '-xx', '-o', log, ENGINE, ...args], { cwd: dir });
    let mark = 0;
    for (const [line, pattern] of steps) {
      engine.send(line);
      if (pattern) mark = (await engine.until(pattern, mark, WAIT_MS)).next;
    }
    const { code } = await engine.exited;
    assert.equal(code, 0);
    return writesToStdout(readFileSync(log, 'latin1'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function partial(writes) {
  return writes.filter((w) => !w.endsWith('\n'));
}

test('UCI lines go out whole, from two threads and with several lines', async () => {
  const writes = await traced(['-uci'], [
    ['uci', /^uciok$/],
    ['setoption name Threads value 2', null],
    ['isready', /^readyok$/],
    ['position startpos moves e2e4', null],
    ['go depth 9', /^bestmove /],
    ['setoption name MultiPV value 3', null],
    ['go depth 6', /^bestmove /],
    ['quit', null],
  ]);
  assert.ok(writes.filter((w) => w.startsWith('info depth')).length >= 9);
  assert.deepEqual(partial(writes), []);
});

test('xboard lines go out whole under protocol 2: a game move, pondering and analysis on two threads', async () => {
  const writes = await traced(['-xboard'], [
    ['xboard', null],
    ['protover 2', /^feature done=1$/],
    ['cores 2', null],
    ['new', null],
    ['post', null],
    ['hard', null],
    ['sd 7', null],
    ['e2e4', /^move /],
    ['force', null],
    ['analyze', null],
    ['ping 1', /^pong 1$/],
    ['.', /^stat01: /],
    ['exit', null],
    ['ping 2', /^pong 2$/],
    ['quit', null],
  ]);
  assert.ok(writes.filter((w) => /^\d+ -?\d+ \d+ \d+ /.test(w)).length >= 4);
  assert.deepEqual(partial(writes), []);
});

test('xboard lines go out whole under protocol 1', async () => {
  const writes = await traced(['-xboard'], [
    ['xboard', null],
    ['new', null],
    ['post', null],
    ['level 40 0:10 0', null],
    ['e2e4', /^move /],
    ['quit', null],
  ]);
  assert.ok(writes.filter((w) => /^\d+ -?\d+ \d+ \d+ /.test(w)).length >= 2);
  assert.deepEqual(partial(writes), []);
});

// The console asks its questions without a line feed; everything else it
// prints is whole lines, into a pipe as at a terminal.
test('the console prints whole lines but for its prompts', async () => {
  const writes = await traced([], [
    ['w', null],
    ['e2e4', /^Nodes: /],
    ['quit', null],
  ]);
  assert.ok(writes.some((w) => /^\d+ -?\d+ \d+ \d+ /.test(w)));
  const prompts = /(What color would you like to play\? \(w\/b\): |Your move: ) *$/;
  assert.deepEqual(partial(writes).filter((w) => !prompts.test(w)), []);
});
