// Rewrites a threaded WebAssembly build so that each function reads the
// thread's base address (where the thread's own variables start: the
// search's board and state) once, on entry, instead of at every use:
//   node web/wasm/hold-thread-base.js MODULE.wasm MODULE.js
// The compiler reads it anew in each basic block, and the browser reads a
// module's global from memory each time, which costs the threaded build a
// few percent of its speed on one thread. Only the runtime's thread set-up
// (called from the glue code as a thread starts, before any other code of
// the thread runs) writes it, so a value read on entry holds for the whole
// call in every other function. The glue code names that set-up function's
// export, which is how the global is found; anything unexpected is an error,
// never a silent change.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const FEATURES = ['--enable-threads', '--enable-bulk-memory', '--enable-simd', '--enable-mutable-globals',
  '--enable-sign-ext', '--enable-nontrapping-float-to-int'];

function fail(message) {
  console.error(`hold-thread-base: ${message}`);
  process.exit(1);
}

const [wasmFile, jsFile] = process.argv.slice(2);
if (!wasmFile || !jsFile) fail('usage: node hold-thread-base.js MODULE.wasm MODULE.js');

const initExport = /registerTlsInit\(Module\["asm"\]\["([^"]+)"\]\)/.exec(readFileSync(jsFile, 'utf8'));
if (!initExport) fail(`${jsFile} names no thread set-up function`);

const work = mkdtempSync(join(tmpdir(), 'hold-thread-base-'));
try {
  const text = join(work, 'in.wat');
  execFileSync('wasm-dis', [wasmFile, '-o', text]);
  const lines = readFileSync(text, 'utf8').split('\n');

  const exported = lines.map((l) => new RegExp(`^ \\(export "${initExport[1]}" \\(func (\\S+)\\)\\)$`).exec(l))
    .find(Boolean);
  if (!exported) fail(`no export ${initExport[1]} in ${wasmFile}`);

  // The functions, as ranges of lines.
  const functions = [];
  for (let i = 0; i < lines.length; i++) {
    const open = functions.length && functions.at(-1).end === undefined;
    if (open && /^ \(|^\)$/.test(lines[i])) functions.at(-1).end = i;
    if (lines[i].startsWith(' (func ')) functions.push({ start: i, name: lines[i].split(' ')[2] });
  }
  const setUp = functions.find((f) => f.name === exported[1]);
  if (!setUp) fail(`no function ${exported[1]}`);
  const setUpBody = lines.slice(setUp.start, setUp.end).join('\n');
  const written = [...setUpBody.matchAll(/\(global\.set (\S+)$/gm)].map((m) => m[1]);
  if (written.length !== 1) fail(`the thread set-up writes ${written.length} globals, not one`);
  const base = written[0];
  const setter = new RegExp(`global\\.set ${base.replace(/\$/g, '\\$')}\\b`);
  const setters = functions.filter((f) => lines.slice(f.start, f.end).some((l) => setter.test(l)));
  if (setters.length !== 1) fail(`${setters.length} functions write the thread's base, not one`);

  const read = `(global.get ${base})`;
  let changed = 0;
  for (const f of functions) {
    if (f === setUp) continue;
    let uses = 0;
    for (let i = f.start; i < f.end; i++) if (lines[i].includes(read)) uses += lines[i].split(read).length - 1;
    if (uses < 2) continue;
    let body = f.start + 1;
    while (body < f.end && lines[body].startsWith('  (local ')) body++;
    for (let i = body; i < f.end; i++) lines[i] = lines[i].split(read).join('(local.get $thread_base)');
    lines[body] = `  (local $thread_base i32)\n  (local.set $thread_base ${read})\n${lines[body]}`;
    changed++;
  }
  if (changed === 0) fail('no function reads the thread\'s base twice');

  const out = join(work, 'out.wat');
  writeFileSync(out, lines.join('\n'));
  execFileSync('wasm-as', [...FEATURES, out, '-o', wasmFile]);
} finally {
  rmSync(work, { recursive: true, force: true });
}
