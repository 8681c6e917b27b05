// A referee for engine games that checks what the engines print, the way a
// tournament runner does: every move of every line an engine reports (UCI
// "info ... pv", xboard thinking lines) must be legal, one after another,
// from the position the engine was searching, and so must the move it plays
// and the move it would ponder. The rules come from chessops (the board
// page's library), not from the engine.
//
//   node tests/lines/referee.mjs [--games N] [--tc BASE+INC] [--concurrency N]
//        [--threads 1,2] [--elo N] [--openings FILE] [--out FILE] ENGINE [ARG...]
//
// Plays N games of the engine (a UCI engine: give "-uci" among its
// arguments) against itself, two processes, on a clock of BASE seconds plus
// INC a move; the games cycle through the thread counts given, and with
// --elo every third game has one side at that strength level. Games start
// from the lines of the openings file in turn, each played with both colours.
// Prints a summary; exits 1 when any illegal line or move was seen.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
// chessops as the board page installs it (web/install-packages.sh).
const chessops = (name) => import(pathToFileURL(join(root, 'web/node_modules/chessops/dist/esm', `${name}.js`)).href);
const { Chess, normalizeMove } = await chessops('chess');
const { parseUci, makeUci, makeSquare } = await chessops('util');
const { parseFen, makeFen, INITIAL_FEN } = await chessops('fen');

// ---- Rules ----------------------------------------------------------------

export function positionFrom(fen = INITIAL_FEN, moves = []) {
  const pos = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
  for (const m of moves) {
    const move = legalMove(pos, m);
    if (!move) throw new Error(`illegal move ${m} in ${makeFen(pos.toSetup())}`);
    pos.play(move);
  }
  return pos;
}

// The move of pos that the coordinate text names, or null when it names none.
export function legalMove(pos, text) {
  const parsed = parseUci(text);
  if (!parsed || makeUci(parsed) !== text) return null;
  const move = normalizeMove(pos, parsed);
  return pos.isLegal(move) ? move : null;
}

// The coordinate text of a move from square from to square to (chessops's
// square numbers), without a promotion.
export function makeUciMove(from, to) {
  return makeSquare(from) + makeSquare(to);
}

// The index of the first move of line that is not legal after the ones
// before it, from pos; -1 when all are.
export function firstIllegal(pos, line) {
  const p = pos.clone();
  for (let i = 0; i < line.length; ++i) {
    const move = legalMove(p, line[i]);
    if (!move) return i;
    p.play(move);
  }
  return -1;
}

// The moves of a reported line: UCI's after "pv"; xboard's thinking line
// after its four numbers (ply, score, time, nodes), as far as its words are
// coordinate moves (the rest is a comment a GUI shows as it is, such as
// "(Book Move)").
export function lineMoves(text) {
  const uci = /^info .*? pv (.*)$/.exec(text);
  if (uci) return uci[1].trim().split(/\s+/);
  const xboard = /^\s*\d+\.?\s+-?\d+\s+\d+\s+\d+\s+(.*)$/.exec(text);
  if (!xboard) return null;
  const words = xboard[1].trim().split(/\s+/);
  const end = words.findIndex((w) => !/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(w));
  return end < 0 ? words : words.slice(0, end);
}

// The key a threefold repetition compares: the FEN without its counters.
function repetitionKey(pos) {
  return makeFen(pos.toSetup()).split(' ').slice(0, 4).join(' ');
}

// ---- Engines --------------------------------------------------------------

export class Engine {
  constructor(command, args, { cwd } = {}) {
    this.child = spawn(command, args, { cwd, stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = [];
    this.waiters = [];
    this.exited = new Promise((r) => this.child.on('exit', (code, signal) => r({ code, signal })));
    let pending = '';
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (chunk) => {
      pending += chunk;
      const all = pending.split('\n');
      pending = all.pop();
      for (const line of all) this.push(line.replace(/\r$/, ''));
    });
    this.child.stdout.on('end', () => this.push(null));
  }

  push(line) {
    this.lines.push(line);
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }

  send(line) { this.child.stdin.write(line + '\n'); }

  // The lines from index from on until one matches pattern (included);
  // rejects when the output ends or the time runs out first.
  async until(pattern, from, timeoutMs) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      for (let i = from; i < this.lines.length; ++i) {
        if (this.lines[i] === null) throw new Error(`engine output ended waiting for ${pattern}`);
        if (pattern.test(this.lines[i])) return { lines: this.lines.slice(from, i + 1), next: i + 1 };
      }
      const left = end - Date.now();
      if (left <= 0) throw new Error(`timed out waiting for ${pattern}`);
      await new Promise((r) => {
        const t = setTimeout(r, left);
        this.waiters.push(() => { clearTimeout(t); r(); });
      });
    }
  }

  async quit() {
    this.send('quit');
    const t = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    const result = await this.exited;
    clearTimeout(t);
    return result;
  }
}

// A UCI engine ready for games, with options set.
export async function startUci(command, args, options = {}, spawnOptions = {}) {
  const e = new Engine(command, args, spawnOptions);
  e.mark = 0;
  e.send('uci');
  e.mark = (await e.until(/^uciok$/, 0, 10000)).next;
  for (const [name, value] of Object.entries(options)) e.send(`setoption name ${name} value ${value}`);
  e.send('isready');
  e.mark = (await e.until(/^readyok$/, e.mark, 10000)).next;
  return e;
}

// One search of a UCI engine from the game's start and moves: the lines it
// printed, checked. Returns { best, ponder, lines, illegal: [texts] }.
export async function uciSearch(engine, moves, go, pos, timeoutMs = 60000) {
  engine.send(moves.length ? `position startpos moves ${moves.join(' ')}` : 'position startpos');
  engine.send(go);
  const { lines, next } = await engine.until(/^bestmove /, engine.mark, timeoutMs);
  engine.mark = next;
  return judgeLines(lines, pos);
}

// Every line with moves among lines, judged from pos, and the bestmove line.
export function judgeLines(lines, pos) {
  const illegal = [];
  const reported = [];
  let best = null;
  let ponder = null;
  for (const text of lines) {
    const bm = /^bestmove (\S+)(?: ponder (\S+))?/.exec(text);
    if (bm) {
      best = bm[1];
      ponder = bm[2] ?? null;
      const k = firstIllegal(pos, ponder ? [best, ponder] : [best]);
      if (k >= 0) illegal.push(text);
      continue;
    }
    if (!/^info .* pv /.test(text)) continue;
    const line = lineMoves(text);
    reported.push(text);
    if (firstIllegal(pos, line) >= 0) illegal.push(text);
  }
  return { best, ponder, lines: reported, illegal };
}

// ---- Games ----------------------------------------------------------------

function parseTc(tc) {
  const [base, inc] = tc.split('+').map(Number);
  return { baseMs: base * 1000, incMs: (inc || 0) * 1000 };
}

// One game between two UCI engines [white, black] from the opening's moves,
// each search judged. Returns { result, plies, lines, illegal: [{ fen, text }] }.
export async function playGame(engines, opening, tc, { maxPlies = 400 } = {}) {
  const { baseMs, incMs } = parseTc(tc);
  const clocks = [baseMs, baseMs];
  const moves = [...opening];
  const pos = positionFrom(INITIAL_FEN, moves);
  const seen = new Map();
  const illegal = [];
  let lines = 0;
  for (const e of engines) {
    e.send('ucinewgame');
    e.send('isready');
    e.mark = (await e.until(/^readyok$/, e.mark, 10000)).next;
  }
  let result = null;
  while (!result) {
    const key = repetitionKey(pos);
    seen.set(key, (seen.get(key) ?? 0) + 1);
    if (pos.isEnd()) {
      const outcome = pos.outcome();
      result = outcome.winner ? (outcome.winner === 'white' ? '1-0' : '0-1') : '1/2-1/2';
      break;
    }
    if (seen.get(key) >= 3 || pos.halfmoves >= 100 || moves.length >= maxPlies) { result = '1/2-1/2'; break; }
    const side = pos.turn === 'white' ? 0 : 1;
    const go = `go wtime ${Math.max(0, Math.round(clocks[0]))} btime ${Math.max(0, Math.round(clocks[1]))}` +
               ` winc ${incMs} binc ${incMs}`;
    const started = Date.now();
    const judged = await uciSearch(engines[side], moves, go, pos, baseMs + 30000);
    clocks[side] -= Date.now() - started;
    lines += judged.lines.length;
    for (const text of judged.illegal) illegal.push({ fen: makeFen(pos.toSetup()), moves: [...moves], text });
    const move = judged.best && legalMove(pos, judged.best);
    if (!move) { result = side === 0 ? '0-1' : '1-0'; break; }
    if (clocks[side] < 0) { result = side === 0 ? '0-1 {time}' : '1-0 {time}'; break; }
    clocks[side] += incMs;
    pos.play(move);
    moves.push(judged.best);
  }
  return { result, plies: moves.length, lines, illegal, moves };
}

export function readOpenings(file) {
  return readFileSync(file, 'utf8').split('\n').slice(1).filter((l) => l.trim())
    .map((l) => l.split('\t')[2].trim().split(/\s+/));
}

// ---- The command ----------------------------------------------------------

async function main() {
  const argv = process.argv.slice(2);
  const flags = { games: '20', tc: '2+0.05', concurrency: '4', threads: '1', elo: '',
                  openings: join(root, 'tests/data/openings.tsv'), out: '' };
  while (argv.length && argv[0].startsWith('--')) {
    const name = argv.shift().slice(2);
    if (!(name in flags) || argv.length === 0) { console.error(`unknown or incomplete flag --${name}`); process.exit(2); }
    flags[name] = argv.shift();
  }
  if (argv.length === 0) { console.error('no engine given'); process.exit(2); }
  const [command, ...args] = argv;
  const games = Number(flags.games);
  const threads = flags.threads.split(',').map(Number);
  const openings = readOpenings(flags.openings);
  const book = join(root, 'book.opn');
  let nextGame = 0;
  let lines = 0;
  let illegalCount = 0;
  const record = [];
  const results = {};

  async function worker() {
    const dir = mkdtempSync(join(tmpdir(), 'referee-'));
    writeFileSync(join(dir, 'book.opn'), readFileSync(book));
    try {
      for (;;) {
        const g = nextGame++;
        if (g >= games) return;
        const t = threads[g % threads.length];
        const level = flags.elo && g % 3 === 2 ? { UCI_LimitStrength: 'true', UCI_Elo: flags.elo } : {};
        const opening = openings[Math.floor(g / 2) % openings.length];
        const a = await startUci(command, args, { Threads: t }, { cwd: dir });
        const b = await startUci(command, args, { Threads: t, ...level }, { cwd: dir });
        const pair = g % 2 === 0 ? [a, b] : [b, a];
        const game = await playGame(pair, opening, flags.tc);
        await a.quit();
        await b.quit();
        lines += game.lines;
        illegalCount += game.illegal.length;
        results[game.result] = (results[game.result] ?? 0) + 1;
        record.push({ game: g, threads: t, level: Object.keys(level).length > 0, ...game });
        for (const i of game.illegal) console.log(`game ${g}: illegal in ${i.fen}: ${i.text}`);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
  await Promise.all(Array.from({ length: Number(flags.concurrency) }, worker));
  if (flags.out) writeFileSync(flags.out, JSON.stringify(record, null, 1));
  console.log(`${games} games (${JSON.stringify(results)}), ${lines} lines with moves, ${illegalCount} illegal`);
  process.exit(illegalCount > 0 ? 1 : 0);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) await main();
