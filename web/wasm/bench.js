// The WebAssembly bench beside the native one:
//   node web/wasm/bench.js [--wasm DIR] [--native FILE] [--cpus LIST]
//                          [--threads 1,2,4] [--rounds N] [--command "bench"]
//                          [--browser-spare-cpus LIST]
// For each thread count, runs the WebAssembly bench of each build (threaded
// and single-threaded, in Node and in headless Chromium) in turns with the
// native bench before and after each, every run pinned to the same
// processors (taskset), and prints each one's nodes per second, its node
// count, and the median of its ratios to the mean of the two native runs
// around it, so that a drift of the machine's speed within a round weighs
// on both sides alike (the browser's first runs not counted, see
// WARM_UP_RUNS). The browser's own threads (its main threads, the
// compositor's, its background compiles) share the bench's processors
// unless --browser-spare-cpus gives the browser more processors for them.
// The single-threaded build runs only on one thread. The folder is served
// with the isolation headers, which the threaded build needs in a browser.
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM, launchChromium } from '../test/chromium.js';
import { serveFolder } from '../test/static-server.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const opts = { wasm: join(root, 'build/wasm'), native: join(root, 'build/release/brantock-bench'), cpus: '1,2,3,4',
  threads: '1', rounds: '3', command: 'bench', chromium: CHROMIUM, 'browser-spare-cpus': '' };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const key = argv[i].replace(/^--/, '');
  if (!(key in opts) || argv[i + 1] === undefined) {
    console.error(`unknown or incomplete argument ${argv[i]}: see the head of web/wasm/bench.js`);
    process.exit(2);
  }
  opts[key] = argv[i + 1];
}
const cpuList = opts.cpus.split(',');

// The figures of one bench output.
export function benchFigures(text) {
  const nodes = /Nodes searched: (\d+)/.exec(text);
  const nps = /Nodes\/second: (\d+)/.exec(text) ?? /, (\d+) nodes\/s/.exec(text);
  return { nodes: nodes ? Number(nodes[1]) : null, nps: nps ? Number(nps[1]) : null };
}

const args = (threads) => [...(threads > 1 ? ['--threads', String(threads)] : []), ...opts.command.split(' ')];
const pin = (threads) => cpuList.slice(0, threads).join(',');

// What a command prints, both streams (perft gives its time on the second).
function output(command, commandArgs, options = {}) {
  const run = spawnSync(command, commandArgs, { encoding: 'utf8', ...options });
  if (run.status !== 0) throw new Error(`${command} ${commandArgs.join(' ')} failed: ${run.stderr}`);
  return run.stdout + run.stderr;
}

function runNative(threads) {
  return output('taskset', ['-c', pin(threads), opts.native, ...args(threads)]);
}

function runNode(build, threads) {
  return output('taskset', ['-c', pin(threads), process.execPath, '--no-experimental-fetch', 'brantock-bench.js',
    ...args(threads)], { cwd: join(opts.wasm, build) });
}

// One browser for each build and thread count, kept through the rounds: the
// browser keeps the optimised code of a module it has run, as it does for a
// visitor's second search, so the first runs (WARM_UP_RUNS) are not counted.
const WARM_UP_RUNS = 3;
const browsers = new Map();

async function chromiumPage(build, threads) {
  const key = `${build} ${threads}`;
  if (!browsers.has(key)) {
    const server = await serveFolder(join(opts.wasm, build), { isolation: true });
    const profile = mkdtempSync(join(tmpdir(), 'brantock-bench-chromium-'));
    // The browser starts pinned, and all its processes and threads inherit that.
    const pinned = join(profile, 'chromium-pinned');
    const cpus = [pin(threads), opts['browser-spare-cpus']].filter(Boolean).join(',');
    writeFileSync(pinned, `#!/bin/sh\nexec taskset -c ${cpus} ${opts.chromium} "$@"\n`);
    chmodSync(pinned, 0o755);
    const { browser } = await launchChromium({ executablePath: pinned, protocolTimeout: 900000, profile: join(profile, 'data') });
    const page = await browser.newPage();
    const entry = { server, profile, browser, page };
    browsers.set(key, entry);
    for (let i = 0; i < WARM_UP_RUNS; i++) await runPage(entry, threads);
  }
  return browsers.get(key);
}

async function runPage({ server, page }, threads) {
  await page.goto(`${server.url}bench.html?args=${encodeURIComponent(args(threads).join(' '))}`);
  await page.waitForSelector('body[data-exit]', { timeout: 600000 });
  return page.$eval('#out', (e) => e.textContent);
}

async function runChromium(build, threads) {
  return runPage(await chromiumPage(build, threads), threads);
}

async function closeBrowsers() {
  for (const { server, profile, browser } of browsers.values()) {
    await browser.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

async function main() {
  const spare = opts['browser-spare-cpus'] ? `, the browser also on ${opts['browser-spare-cpus']}` : '';
  console.log(`command "${opts.command}", pinned to processors ${opts.cpus}${spare}, ${opts.rounds} rounds`);
  console.log('threads  run                  nodes       median nps   median ratio to native');
  for (const threads of opts.threads.split(',').map(Number)) {
    const runs = {};
    for (const build of threads === 1 ? ['single', 'threaded'] : ['threaded']) {
      runs[`node ${build}`] = () => runNode(build, threads);
      runs[`chromium ${build}`] = () => runChromium(build, threads);
    }
    const native = [];
    const figures = Object.fromEntries(Object.keys(runs).map((k) => [k, []]));
    const ratios = Object.fromEntries(Object.keys(runs).map((k) => [k, []]));
    let before = benchFigures(runNative(threads));
    native.push(before);
    for (let round = 0; round < Number(opts.rounds); round++) {
      for (const [name, run] of Object.entries(runs)) {
        const f = benchFigures(await run(threads));
        const after = benchFigures(runNative(threads));
        native.push(after);
        figures[name].push(f);
        ratios[name].push((2 * f.nps) / (before.nps + after.nps));
        before = after;
      }
    }
    const show = (name, list, ratio) => console.log(`${String(threads).padEnd(9)}${name.padEnd(21)}`
      + `${String(list[0].nodes).padEnd(12)}${String(median(list.map((f) => f.nps))).padEnd(13)}${ratio}`);
    show('native', native, '1.000');
    for (const [name, list] of Object.entries(figures)) show(name, list, median(ratios[name]).toFixed(3));
  }
}

await main();
await closeBrowsers();
