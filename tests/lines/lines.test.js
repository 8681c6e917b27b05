// What the engine prints while it searches, judged by chessops: every line
// of every search is legal move after move from the searched position, in
// UCI (one line and several, one thread and two), in xboard protocols 1 and
// 2 and at the console, and the move it plays and the one it would ponder
// are legal. The positions come in game order to one engine process, so
// that each search meets the table the earlier ones left: two real games replayed
// (games.txt, one game's moves a line), games the engine plays against
// itself under xboard, and a game against it at the console.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Engine, firstIllegal, judgeLines, legalMove, lineMoves, makeUciMove, positionFrom, startUci, uciSearch }
  from './referee.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ENGINE = resolve(process.env.BRANTOCK_ENGINE ?? join(here, '../../build/release/brantock'));
const GAMES = readFileSync(join(here, 'games.txt'), 'utf8').split('\n').filter((l) => l.trim())
  .map((l) => l.trim().split(/\s+/));
const SEARCH_MS = 60000;
const plies = GAMES.reduce((n, g) => n + g.length, 0);

function report(illegal) {
  return illegal.map((i) => `${i.where}: ${i.text}`).join('\n');
}

// Every position of the replayed games searched by one UCI engine with the
// given options and go; returns the illegal lines and the count judged.
async function replayUci(options, go) {
  const engine = await startUci(ENGINE, ['-uci'], { OwnBook: 'false', ...options });
  const illegal = [];
  let lines = 0;
  for (const game of GAMES) {
    engine.send('ucinewgame');
    for (let ply = 0; ply < game.length; ++ply) {
      const moves = game.slice(0, ply);
      const pos = positionFrom(undefined, moves);
      const judged = await uciSearch(engine, moves, go, pos, SEARCH_MS);
      lines += judged.lines.length;
      for (const text of judged.illegal) illegal.push({ where: `after ${moves.join(' ')}`, text });
      assert.ok(judged.best && legalMove(pos, judged.best), `bestmove ${judged.best} after ${moves.join(' ')}`);
    }
  }
  assert.equal((await engine.quit()).code, 0);
  return { illegal, lines };
}

test('UCI lines are legal through two replayed games, on one thread and two', async () => {
  for (const threads of [1, 2]) {
    const { illegal, lines } = await replayUci({ Threads: threads }, 'go depth 6');
    assert.ok(lines >= plies, `${lines} lines`);
    assert.deepEqual(illegal, [], report(illegal));
  }
});

test('UCI MultiPV lines are legal through two replayed games', async () => {
  const { illegal, lines } = await replayUci({ MultiPV: 3 }, 'go depth 5');
  assert.ok(lines >= 3 * plies, `${lines} lines`);
  assert.deepEqual(illegal, [], report(illegal));
});

// The engine plays itself under xboard: "go" for every move, so it takes each
// side in turn, at a fixed depth; the game goes until it ends or maxPlies.
async function xboardSelfPlay(version, { maxPlies = 160, setup = [] } = {}) {
  const engine = new Engine(ENGINE, ['-xboard']);
  const hello = version >= 2 ? ['xboard', 'protover 2'] : ['xboard'];
  for (const line of [...hello, 'new', 'post', ...setup]) engine.send(line);
  let mark = 0;
  const moves = [];
  const illegal = [];
  let lines = 0;
  while (moves.length < maxPlies) {
    const pos = positionFrom(undefined, moves);
    if (pos.isEnd()) break;
    engine.send('go');
    const { lines: out, next } = await engine.until(/^(move |1-0|0-1|1\/2-1\/2)/, mark, SEARCH_MS);
    mark = next;
    const last = out[out.length - 1];
    if (!last.startsWith('move ')) break;
    for (const text of out) {
      const line = /^\s*\d+ -?\d+ \d+ \d+ /.test(text) ? lineMoves(text) : null;
      if (!line) continue;
      ++lines;
      if (firstIllegal(pos, line) >= 0) illegal.push({ where: `after ${moves.join(' ')}`, text });
    }
    const move = last.slice(5).trim();
    assert.ok(legalMove(pos, move), `${last} after ${moves.join(' ')}`);
    moves.push(move);
    // A result line right behind the move ends the game.
    if (engine.lines.slice(mark).some((l) => /^(1-0|0-1|1\/2-1\/2)/.test(l ?? ''))) break;
  }
  assert.equal((await engine.quit()).code, 0);
  return { illegal, lines, plies: moves.length };
}

test('xboard thinking lines are legal through games the engine plays itself, protocols 1 and 2', async () => {
  // Protocol 1 has no depth limit: a second a move keeps the game short.
  const runs = [
    [2, { setup: ['sd 6'] }],
    // Pondering too: its lines start from the position after the engine's
    // move, the one the next "go" searches.
    [2, { setup: ['sd 6', 'cores 2', 'hard'] }],
    [1, { setup: ['level 0 0:20 0'], maxPlies: 60 }],
  ];
  for (const [version, options] of runs) {
    const { illegal, lines, plies } = await xboardSelfPlay(version, options);
    assert.ok(plies >= 20 && lines >= plies, `protocol ${version}: ${plies} plies, ${lines} lines`);
    assert.deepEqual(illegal, [], `protocol ${version}:\n${report(illegal)}`);
  }
});

// The console: the test plays White with moves of its own choosing, the
// engine answers on a short clock, and its thinking lines (printed before
// its move) are judged from the position it searched.
test('console thinking lines are legal through a game against it', async () => {
  const engine = new Engine(ENGINE, []);
  after(() => engine.child.kill());
  engine.send('w');
  engine.send('level 0 0:20 0');
  let mark = 0;
  const moves = [];
  const illegal = [];
  let lines = 0;
  for (let number = 1; number <= 20; ++number) {
    const before = positionFrom(undefined, moves);
    if (before.isEnd()) break;
    const choices = [...before.allDests()].flatMap(([from, tos]) => [...tos].map((to) => makeUciMove(from, to)))
      .filter((m) => legalMove(before, m)).sort();
    const mine = choices[(number * 7) % choices.length];
    engine.send(mine);
    moves.push(mine);
    const pos = positionFrom(undefined, moves);
    if (pos.isEnd()) break;
    // The record's line of this move number, with the engine's reply.
    const answered = new RegExp(`^${number}\\s+${mine}\\s+[a-h][1-8][a-h][1-8][qrbn]?\\s*$`);
    const { lines: out, next } = await engine.until(answered, mark, SEARCH_MS);
    mark = next;
    for (const text of out) {
      const line = /^\s*\d+ -?\d+ \d+ \d+ /.test(text) ? lineMoves(text) : null;
      if (!line) continue;
      ++lines;
      if (firstIllegal(pos, line) >= 0) illegal.push({ where: `after ${moves.join(' ')}`, text });
    }
    const reply = out[out.length - 1].trim().split(/\s+/)[2];
    assert.ok(legalMove(pos, reply), `${out[out.length - 1]} after ${moves.join(' ')}`);
    moves.push(reply);
  }
  engine.send('quit');
  assert.equal((await engine.exited).code, 0);
  assert.ok(lines >= 10, `${lines} lines`);
  assert.deepEqual(illegal, [], report(illegal));
});

// judgeLines is the check the tests above lean on: it must catch what a
// GUI's referee catches.
test('the referee finds the illegal lines of the kinds seen in real games', () => {
  const pos = positionFrom('3r2k1/pp3ppp/8/4pP2/1n6/1P2P2P/1P3P1R/2K2B2 b - - 1 22');
  const { illegal } = judgeLines([
    'info depth 1 seldepth 6 score cp 152 time 0 nodes 9 nps 9 hashfull 0 pv b4d3 c1d2 d8d3',
    'info depth 1 seldepth 6 score cp 152 time 0 nodes 9 nps 9 hashfull 0 pv b4d3 c1d2 b2b3',
    'info depth 1 seldepth 6 score cp 152 time 0 nodes 9 nps 9 hashfull 0 pv b4d3 c1d2 d3f2',
    'bestmove b4d3 ponder c1b2',
    'bestmove b4d3 ponder c1d2',
  ], pos);
  assert.deepEqual(illegal, [
    'info depth 1 seldepth 6 score cp 152 time 0 nodes 9 nps 9 hashfull 0 pv b4d3 c1d2 d8d3',
    'info depth 1 seldepth 6 score cp 152 time 0 nodes 9 nps 9 hashfull 0 pv b4d3 c1d2 b2b3',
    'bestmove b4d3 ponder c1b2',
  ]);
  assert.deepEqual(lineMoves('7 -4 8 334106 b1c3 f8c5 '), ['b1c3', 'f8c5']);
  assert.deepEqual(lineMoves('0 0 0 0 (Book Move)'), []);
});
