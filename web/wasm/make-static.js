// Lays out the board page with the WebAssembly engine as one folder of static
// files: node web/wasm/make-static.js WASM_TREE OUT. The page's files, its
// packages from node_modules (as the lock file installed them), each engine
// build with its worker stub, the web app manifest and the service worker,
// which is given the list of every file to keep for offline use and a cache
// name that changes with their contents. No server code is copied.
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { VENDOR_PACKAGES } from '../site.js';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [wasmTree, outArg] = process.argv.slice(2);
if (!wasmTree || !outArg) {
  console.error('usage: node web/wasm/make-static.js WASM_TREE OUT');
  process.exit(2);
}
const out = resolve(outArg);
// Each build's files, as `make wasm` leaves them in its tree.
const BUILDS = { threaded: ['brantock.js', 'brantock.wasm', 'brantock.worker.js', 'brantock-worker.js'],
  single: ['brantock.js', 'brantock.wasm', 'brantock-worker.js'] };
// What the page never loads: package sources, type declarations, maps.
const skipped = (path) => /(^|\/)src\/|\.d\.ts$|\.map$|README\.md$/.test(path);

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
cpSync(join(web, 'public'), out, { recursive: true });
writeFileSync(join(out, 'config.js'), `// This copy of the page runs the engine in a Web Worker (see engine.js).
export const ENGINE_TRANSPORT = 'worker';
`);
// The static page is installable: its manifest.
const index = join(out, 'index.html');
writeFileSync(index, readFileSync(index, 'utf8').replace('</head>', '  <link rel="manifest" href="manifest.webmanifest">\n</head>'));
for (const [prefix, dir] of VENDOR_PACKAGES) {
  const from = join(web, 'node_modules', dir);
  cpSync(from, join(out, prefix), { recursive: true, filter: (src) => !skipped(relative(from, src)) });
}
for (const [build, files] of Object.entries(BUILDS)) {
  mkdirSync(join(out, 'engine', build), { recursive: true });
  for (const file of files) {
    const from = join(resolve(wasmTree), build, file);
    if (!existsSync(from)) throw new Error(`${from} is missing: run make wasm`);
    cpSync(from, join(out, 'engine', build, file));
  }
}
for (const file of readdirSync(join(web, 'static'))) cpSync(join(web, 'static', file), join(out, file));

// The service worker's list: every file but itself, and a name from their contents.
function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}
const kept = files(out).map((path) => relative(out, path)).filter((path) => path !== 'sw.js').sort();
const hash = createHash('sha256');
for (const path of kept) hash.update(path).update(readFileSync(join(out, path)));
const sw = readFileSync(join(out, 'sw.js'), 'utf8')
  .replace("'@CACHE_NAME@'", JSON.stringify(`brantock-${hash.digest('hex').slice(0, 16)}`))
  .replace("['@FILES@']", JSON.stringify(['./', ...kept]));
writeFileSync(join(out, 'sw.js'), sw);
console.log(`${out}: ${kept.length + 1} files`);
