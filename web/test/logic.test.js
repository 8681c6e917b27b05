// The page's own logic, without a browser: reading the engine's lines, the
// clocks, the results and the PGN records.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { normalizeMove } from 'chessops/chess';
import { parseUci } from 'chessops/util';
import { GameClock, clockText, pgnTimeControl } from '../public/clock.js';
import {
  INITIAL_FEN, flagResult, gamePgn, judge, positionFrom, readPgn, recordAndPlay,
} from '../public/rules.js';
import {
  STRENGTH_LEVELS, levelFromValue, levelLabel, levelValue, levelsWithin, strengthCommands, strengthSupport,
} from '../public/strength.js';
import { parseInfo, parseOption, pvSan, scoreText, whiteCp } from '../public/uci.js';

// A game's records from its moves in the engine's notation.
function record(startFen, ucis) {
  const pos = positionFrom(startFen).pos;
  return ucis.map((uci) => {
    const move = normalizeMove(pos, parseUci(uci));
    assert.ok(pos.isLegal(move), uci);
    return recordAndPlay(pos, move);
  });
}

test('info lines', () => {
  const cases = [
    ['info depth 9 score cp 32 time 1204 nodes 2917197 nps 2422921 pv d2d4 e5d4',
      { depth: 9, cp: 32, time: 1204, nodes: 2917197, nps: 2422921, pv: ['d2d4', 'e5d4'] }],
    ['info depth 5 seldepth 8 score mate -3 nodes 100 pv a1a2',
      { depth: 5, seldepth: 8, mate: -3, nodes: 100, pv: ['a1a2'] }],
    ['info depth 4 score cp 10 lowerbound nodes 5', { depth: 4, cp: 10, bound: 'lowerbound', nodes: 5 }],
    ['info string Book move', { string: 'Book move' }],
    ['info currmove e2e4 currmovenumber 1 nodes 50', { nodes: 50 }],
  ];
  for (const [line, want] of cases) assert.deepEqual(parseInfo(line), want, line);
});

test('option lines, names and values with spaces', () => {
  const cases = [
    ['option name Hash type spin default 16 min 1 max 4000', { name: 'Hash', type: 'spin', default: '16', min: '1', max: '4000', vars: [] }],
    ['option name Clear Hash type button', { name: 'Clear Hash', type: 'button', vars: [] }],
    ['option name OwnBook type check default true', { name: 'OwnBook', type: 'check', default: 'true', vars: [] }],
    ['option name Play Style type combo default Very Solid var Very Solid var Risky',
      { name: 'Play Style', type: 'combo', default: 'Very Solid', vars: ['Very Solid', 'Risky'] }],
    ['option name Log File type string default', { name: 'Log File', type: 'string', default: '', vars: [] }],
    ['id name Brantock 1.0', null],
  ];
  for (const [line, want] of cases) assert.deepEqual(parseOption(line), want, line);
});

test('scores from White\'s side', () => {
  const cases = [
    [{ cp: 35 }, 'white', 35, '+0.35'],
    [{ cp: 35 }, 'black', -35, '-0.35'],
    [{ cp: 0 }, 'black', 0, '0.00'],
    [{ cp: 5000 }, 'white', 1000, '+50.00'],
    [{ mate: 3 }, 'black', -1000, '#-3'],
    [{ mate: -2 }, 'black', 1000, '#2'],
  ];
  for (const [info, turn, cp, text] of cases) {
    assert.equal(whiteCp(info, turn), cp, JSON.stringify(info) + turn);
    assert.equal(scoreText(info, turn), text, JSON.stringify(info) + turn);
  }
});

test('principal variations in SAN', () => {
  const cases = [
    [INITIAL_FEN, ['e2e4', 'e7e5', 'g1f3'], '1. e4 e5 2. Nf3'],
    ['r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 20', ['e8c8', 'e1g1', 'd8d1'], '20… O-O-O 21. O-O Rd1'],
    // The line stops at the first move that is not legal.
    [INITIAL_FEN, ['e2e4', 'e2e4', 'g1f3'], '1. e4'],
    [INITIAL_FEN, ['zz'], ''],
  ];
  for (const [fen, pv, want] of cases) assert.equal(pvSan(positionFrom(fen).pos, pv), want, pv.join(' '));
});

test('results of the position on the board', () => {
  const shuffle = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
  const cases = [
    [INITIAL_FEN, ['f2f3', 'e7e5', 'g2g4', 'd8h4'], '0-1', /^Checkmate: Black wins/],
    ['k7/8/2K5/8/8/8/8/1Q6 w - - 0 1', ['b1b6'], '1/2-1/2', /^Stalemate/],
    ['k7/8/8/8/8/8/1r6/KN6 w - - 0 1', ['a1b2'], '1/2-1/2', /too little material/],
    ['k7/8/8/8/8/8/8/KR6 w - - 99 80', ['b1b2'], '1/2-1/2', /fifty moves/],
    // Mate on the hundredth half-move is mate.
    ['k7/8/1K6/8/8/8/8/7R w - - 99 80', ['h1h8'], '1-0', /^Checkmate: White wins/],
    [INITIAL_FEN, [...shuffle, ...shuffle], '1/2-1/2', /third time/],
    [INITIAL_FEN, shuffle, null, null],
    [INITIAL_FEN, [], null, null],
  ];
  for (const [fen, ucis, pgn, text] of cases) {
    const result = judge(fen, record(fen, ucis));
    if (pgn === null) assert.equal(result, null, ucis.join(' '));
    else {
      assert.equal(result.pgn, pgn, ucis.join(' '));
      assert.match(result.text, text);
    }
  }
});

test('a fallen flag loses, unless the other side could never mate', () => {
  const cases = [
    [INITIAL_FEN, 'white', '0-1'],
    ['8/8/8/4k3/8/8/8/R3K3 w - - 0 1', 'white', '1/2-1/2'],
    ['8/8/8/4k3/8/8/8/R3K3 b - - 0 1', 'black', '1-0'],
    ['8/8/8/4k3/8/8/8/N3K3 b - - 0 1', 'black', '1/2-1/2'],
  ];
  for (const [fen, loser, pgn] of cases) {
    const result = flagResult(positionFrom(fen).pos, loser);
    assert.equal(result.pgn, pgn, fen);
    assert.equal(result.termination, 'time forfeit');
  }
});

test('clocks: increments, periods and the go command', () => {
  const clock = new GameClock({ base: 60, inc: 2, moves: 0 }, 'white', 0);
  assert.equal(clock.remaining('white', 5000), 55000);
  clock.press(5000);
  assert.equal(clock.remaining('white', 9000), 57000);
  assert.equal(clock.remaining('black', 9000), 56000);
  assert.equal(clock.goArgs(9000), 'wtime 57000 btime 56000 winc 2000 binc 2000');
  clock.stop(10000);
  assert.equal(clock.remaining('black', 99999), 55000);
  clock.flag('black');
  assert.equal(clock.remaining('black', 99999), 0);
  assert.equal(clock.running, null);

  // Two moves in ten seconds: the period's time comes back after the second.
  const period = new GameClock({ base: 10, inc: 0, moves: 2 }, 'black', 0);
  const togo = [];
  for (let t = 1000; t <= 8000; t += 1000) {
    if (period.running === 'black') togo.push(/movestogo (\d+)$/.exec(period.goArgs(t))[1]);
    period.press(t);
  }
  assert.deepEqual(togo, ['2', '1', '2', '1']);
  assert.equal(period.remaining('black', 8000), 10000 - 4000 + 2 * 10000);
  period.restart('white', 9000);
  assert.equal(period.remaining('white', 9500), period.ms.white - 500);
});

test('time control tags and clock faces', () => {
  const tags = [
    [{ base: 60, inc: 0, moves: 0 }, '60+0'],
    [{ base: 900, inc: 10, moves: 0 }, '900+10'],
    [{ base: 1200, inc: 0, moves: 40 }, '40/1200'],
    [{ base: 15, inc: 0.1, moves: 0 }, '15+0.1'],
    [{ base: 300, inc: 5, moves: 40 }, '40/300+5'],
  ];
  for (const [control, tag] of tags) assert.equal(pgnTimeControl(control), tag);
  const faces = [[65000, '1:05'], [600000, '10:00'], [9500, '0:09.5'], [-5, '0:00.0']];
  for (const [ms, face] of faces) assert.equal(clockText(ms), face);
});

test('games written as PGN read back the same', () => {
  const fen = 'r3k2r/1P3p2/8/8/8/8/8/R3K2R w KQkq - 0 30';
  const moves = record(fen, ['e1g1', 'e8g8', 'b7a8q', 'f8a8']);
  assert.deepEqual(moves.map((m) => m.san), ['O-O', 'O-O', 'bxa8=Q', 'Rxa8']);
  const text = gamePgn(fen, moves, { pgn: '1/2-1/2', termination: 'normal' }, { White: 'You', Black: 'Brantock', TimeControl: '180+2' });
  assert.match(text, /\[TimeControl "180\+2"\]/);
  assert.match(text, /\[SetUp "1"\]/);
  assert.match(text, /1\/2-1\/2\s*$/);
  const back = readPgn(text);
  assert.equal(back.startFen, fen);
  assert.equal(back.result, '1/2-1/2');
  // The engine's names: castling as the king's step.
  assert.deepEqual(back.moves.map((m) => m.uci), ['e1g1', 'e8g8', 'b7a8q', 'f8a8']);

  const errors = [
    ['', /No game found/],
    ['1. e4 e5 2. Ke3 *', /illegal move: Ke3/],
    ['[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*', /starting position cannot be set up/],
  ];
  for (const [pgn, error] of errors) assert.match(readPgn(pgn).error, error, pgn);
});

test('strength levels: eight, named, weakest first', () => {
  assert.equal(STRENGTH_LEVELS.length, 8);
  assert.equal(new Set(STRENGTH_LEVELS.map((l) => l.name)).size, 8);
  for (let i = 1; i < STRENGTH_LEVELS.length; i++) assert.ok(STRENGTH_LEVELS[i].elo > STRENGTH_LEVELS[i - 1].elo);
  const club = STRENGTH_LEVELS.find((l) => l.name === 'Club');
  assert.equal(levelLabel(club), 'Club (1200)');
  assert.equal(levelFromValue(levelValue(club)), club);
  assert.equal(levelFromValue('full'), null);
});

test('what the engine lets the page limit, read from its options', () => {
  const lines = (...l) => l.map(parseOption);
  const limit = 'option name UCI_LimitStrength type check default false';
  const cases = [
    [lines(limit, 'option name UCI_Elo type spin default 1500 min 800 max 2000'), { min: 800, max: 2000, limitedByDefault: false }],
    [lines('option name UCI_LimitStrength type check default true', 'option name UCI_Elo type spin default 1500 min 1320 max 3190'),
      { min: 1320, max: 3190, limitedByDefault: true }],
    // No usable range: the fallback.
    [lines(limit, 'option name UCI_Elo type spin default 1500'), { min: 500, max: 1840, limitedByDefault: false }],
    [lines(limit, 'option name UCI_Elo type spin default 1500 min 2400 max 1000'), { min: 500, max: 1840, limitedByDefault: false }],
    // Without either option, or with the wrong type, nothing can be limited.
    [lines('option name UCI_Elo type spin default 1500 min 800 max 2000'), null],
    [lines(limit), null],
    [lines(limit, 'option name UCI_Elo type string default 1500'), null],
    [lines('option name Hash type spin default 16 min 1 max 4000', 'id name x'), null],
  ];
  for (const [options, want] of cases) assert.deepEqual(strengthSupport(options), want, JSON.stringify(options));
});

test('levels outside the engine\'s range are left out', () => {
  const elos = (range) => levelsWithin(range).map((l) => l.elo);
  assert.deepEqual(elos({ min: 500, max: 1840 }), [500, 800, 1000, 1200, 1400, 1550, 1700, 1840]);
  assert.deepEqual(elos({ min: 1000, max: 1700 }), [1000, 1200, 1400, 1550, 1700]);
  assert.deepEqual(elos({ min: 2100, max: 3000 }), []);
});

test('the engine\'s commands for a level and for full strength', () => {
  const master = STRENGTH_LEVELS.find((l) => l.name === 'Master');
  assert.deepEqual(strengthCommands(master), ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value 1840']);
  assert.deepEqual(strengthCommands(null), ['setoption name UCI_LimitStrength value false']);
});
