// The page in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core. Moves are made by clicking squares, as a person would, and
// every move the engine makes is checked against chessops.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Chess, normalizeMove } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { INITIAL_FEN, makeFen, parseFen } from 'chessops/fen';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { makeSquare, parseUci } from 'chessops/util';
import { clickSquare } from './board.js';
import { launchChromium } from './chromium.js';
import { ENGINE, openServedPage, serve, until } from './helpers.js';

const here = dirname(fileURLToPath(import.meta.url));
const SHOTS = resolve(process.env.BRANTOCK_WEB_SHOTS ?? join(here, '../../build/gui-web'));
// Fast controls, as the custom control's minutes and seconds of increment.
const GAME_CONTROL = { minutes: '0.5', increment: '0.3', moves: '40' };
const RANDOM_GAME_CONTROL = { minutes: '0.25', increment: '0.1', moves: '0' };
const ANALYSIS_FEN = 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4';

function position(fen) {
  return Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
}

// Replays the page's move list with chessops; each engine move must be legal.
function replayUci(fen, ucis) {
  const pos = position(fen);
  for (const [i, uci] of ucis.entries()) {
    const move = normalizeMove(pos, parseUci(uci));
    assert.ok(pos.isLegal(move), `move ${i + 1} (${uci}) is legal in ${makeFen(pos.toSetup())}`);
    pos.play(move);
  }
  return pos;
}

describe('the page in headless Chromium', () => {
  let server, chromium, page;

  before(async () => {
    server = await serve();
    mkdirSync(SHOTS, { recursive: true });
    chromium = await launchChromium();
    // The lines the page sends are kept, to check its commands.
    page = await openServedPage(chromium.browser, server, { recordSent: true });
    // Without the book the engine searches from the first move, so that its
    // thinking shows at once.
    await page.click('#options-box summary');
    const ownBook = await page.$('input[data-option="OwnBook"]');
    if (ownBook && (await ownBook.evaluate((e) => e.checked))) await ownBook.click();
    await page.click('#options-box summary');
  });

  after(async () => {
    await chromium?.close();
    await server?.close();
  });

  const dataset = () => page.evaluate(() => ({ ...document.body.dataset }));
  const moveList = () => page.$$eval('#moves span.m', (els) => els.map((e) => e.dataset.uci));
  const clockMs = (side) => page.$eval(`.clock[data-side="${side}"]`, (e) => Number(e.dataset.ms));

  async function clickMove(from, to, promotion) {
    await clickSquare(page, from);
    await clickSquare(page, to);
    if (promotion) {
      await page.waitForSelector('#promotion:not([hidden])');
      await page.click(`#promotion button[data-role="${promotion}"]`);
    }
  }

  async function startGame(side, control, from = 'standard') {
    await page.select('#side-choice', side);
    await page.select('#control-choice', 'custom');
    for (const [id, value] of [['#custom-minutes', control.minutes], ['#custom-increment', control.increment], ['#custom-moves', control.moves]]) {
      await page.$eval(id, (e, v) => { e.value = v; }, value);
    }
    await page.select('#start-choice', from);
    await page.click('#new-game');
    await page.waitForFunction(() => document.body.dataset.mode === 'game');
  }

  test('a game as White: three clicked moves, each answered by a legal engine move', async () => {
    await startGame('white', GAME_CONTROL);
    const start = { white: await clockMs('white'), black: await clockMs('black') };
    const wanted = ['e2e4', 'g1f3', 'f1c4', 'd2d4', 'b1c3'];
    for (let n = 1; n <= 3; n++) {
      const pos = replayUci(INITIAL_FEN, await moveList());
      const dests = chessgroundDests(pos);
      const uci = wanted.find((u) => dests.get(u.slice(0, 2))?.includes(u.slice(2, 4)))
        ?? [...dests].map(([f, ts]) => f + ts[0])[0];
      await clickMove(uci.slice(0, 2), uci.slice(2, 4));
      await page.waitForFunction((p) => Number(document.body.dataset.plies) >= p, { timeout: 20000 }, 2 * n);
      const moves = await moveList();
      assert.equal(moves[2 * n - 2], uci, 'the clicked move was played');
      replayUci(INITIAL_FEN, moves);
      if ((await dataset()).mode !== 'game') break;
    }
    // Your clock ran while you thought; the engine's ran while it did.
    // With an increment a quick player's clock may gain: each clock must
    // have moved, and the one running must be going down.
    assert.notEqual(await clockMs('white'), start.white, 'White\'s clock ran');
    assert.notEqual(await clockMs('black'), start.black, 'Black\'s clock ran');
    const before = await clockMs('white');
    await until(async () => (await clockMs('white')) < before, 'the clock of the side to move runs');
    const thinking = await page.$$eval('#thinking-lines li', (els) => els.map((e) => e.textContent));
    assert.ok(thinking.length > 0, 'thinking lines are shown');
    assert.match(await page.$eval('#t-depth', (e) => e.textContent), /^\d+/);
    assert.equal(await page.$$eval('#graph circle.eval-point', (els) => els.length), 3, 'one graph point per engine move');
    assert.ok(await page.$('#graph polyline'), 'the graph is drawn');
    // The engine's thinking for its last move, in SAN.
    assert.match(await page.$eval('#pv', (e) => e.textContent), /[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8]|O-O/);
    // The engine is told both clocks, both increments and the moves left in
    // the period, one fewer after each of its moves.
    const gos = (await page.evaluate(() => window.sentLines)).filter((l) => l.startsWith('go '));
    assert.equal(gos.length, 3);
    gos.forEach((go, i) => assert.match(go, new RegExp(`^go wtime \\d+ btime \\d+ winc 300 binc 300 movestogo ${40 - i}$`)));
    await page.screenshot({ path: join(SHOTS, 'web-game.png') });

    await page.click('#takeback');
    await page.waitForFunction(() => document.body.dataset.plies === '4');
    assert.equal((await dataset()).turn, 'white');
    await page.click('#resign');
    await page.waitForFunction(() => document.body.dataset.mode === 'over');
    assert.equal((await dataset()).result, '0-1');
  });

  test('analysis of a set-up position shows a line, restarted after a move', async () => {
    await page.$eval('#fen', (e, fen) => { e.value = fen; }, ANALYSIS_FEN);
    await page.click('#set-fen');
    await page.click('#analyse');
    await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
    await page.waitForFunction(() => /^\d/.test(document.getElementById('t-depth').textContent)
      && document.getElementById('pv').textContent.length > 0, { timeout: 10000 });
    const pv = await page.$eval('#pv', (e) => e.textContent);
    assert.match(pv, /^4\. /, 'the line starts from White\'s fourth move');
    const first = pv.split(' ')[1];
    assert.ok(parseSan(position(ANALYSIS_FEN), first), `${first} is legal in the set-up position`);

    await clickMove('e1', 'g1');
    await page.waitForFunction(() => document.getElementById('pv').textContent.startsWith('4…'), { timeout: 10000 });
    assert.deepEqual(await moveList(), ['e1g1']);
    await page.click('#analyse');
    await page.waitForFunction(() => document.body.dataset.mode === 'idle');
  });

  test('the page declares stalemate, too little material, fifty moves and repetition', async () => {
    const cases = [
      { fen: 'k7/8/2K5/8/8/8/8/1Q6 w - - 0 1', moves: ['b1b6'], status: /^Stalemate/ },
      { fen: 'k7/8/8/8/8/8/1r6/KN6 w - - 0 1', moves: ['a1b2'], status: /too little material/ },
      { fen: 'k7/8/8/8/8/8/8/KR6 w - - 99 80', moves: ['b1b2'], status: /fifty moves/ },
      // Black's king has one move in each position, so the engine's answers
      // are forced and the start comes back a third time after eight plies.
      { fen: '7k/7p/7P/8/8/8/8/K4R2 w - - 0 1', moves: ['a1b1', 'b1a1', 'a1b1', 'b1a1'], status: /third time/ },
    ];
    for (const c of cases) {
      await page.$eval('#fen', (e, fen) => { e.value = fen; }, c.fen);
      await page.click('#set-fen');
      await startGame('white', RANDOM_GAME_CONTROL, 'board');
      for (const [i, uci] of c.moves.entries()) {
        await page.waitForFunction((p) => document.body.dataset.plies === String(p), { timeout: 20000 }, 2 * i);
        await clickMove(uci.slice(0, 2), uci.slice(2, 4));
      }
      await page.waitForFunction(() => document.body.dataset.mode === 'over', { timeout: 20000 });
      assert.equal((await dataset()).result, '1/2-1/2', c.fen);
      assert.match(await page.$eval('#status', (e) => e.textContent), c.status);
    }
  });

  test('a flag falls: a loss, or a draw when the other side cannot mate', async () => {
    const cases = [
      { fen: INITIAL_FEN, result: '0-1', status: /White's flag fell: Black wins on time/ },
      { fen: '8/8/8/4k3/8/8/8/R3K3 w - - 0 1', result: '1/2-1/2', status: /White's flag fell, but Black cannot mate: draw/ },
    ];
    for (const c of cases) {
      await page.$eval('#fen', (e, fen) => { e.value = fen; }, c.fen);
      await page.click('#set-fen');
      await startGame('white', { minutes: '0.01', increment: '0', moves: '0' }, 'board');
      await page.waitForFunction(() => document.body.dataset.mode === 'over', { timeout: 5000 });
      assert.equal((await dataset()).result, c.result, c.fen);
      assert.match(await page.$eval('#status', (e) => e.textContent), c.status);
      assert.equal(await clockMs('white'), 0);
      await page.click('#copy-pgn');
      assert.match(await page.$eval('#pgn', (e) => e.value), /\[Termination "time forfeit"\]/);
    }
  });

  test('a game played to its end by random moves gets the right result and a PGN that reads back', async () => {
    await startGame('black', RANDOM_GAME_CONTROL);
    const human = 'black';
    for (let guard = 0; guard < 400; guard++) {
      await page.waitForFunction((side) => document.body.dataset.mode !== 'game'
        || (document.body.dataset.turn === side && document.querySelector('cg-board')), { timeout: 30000 }, human);
      const state = await dataset();
      if (state.mode !== 'game') break;
      const pos = replayUci(INITIAL_FEN, await moveList());
      if (pos.turn !== human) continue;
      const options = [];
      for (const [from, tos] of chessgroundDests(pos)) for (const to of tos) options.push([from, to]);
      // Castling appears twice among the destinations (king to g-file and to
      // rook): either click makes the same move.
      const [from, to] = options[Math.floor(Math.random() * options.length)];
      const piece = pos.board.get(parseUci(from + to).from);
      const promotion = piece.role === 'pawn' && (to[1] === '1' || to[1] === '8')
        ? ['queen', 'rook', 'bishop', 'knight'][Math.floor(Math.random() * 4)] : undefined;
      const plies = Number(state.plies);
      await clickMove(from, to, promotion);
      await page.waitForFunction((p) => Number(document.body.dataset.plies) > p || document.body.dataset.mode !== 'game',
        { timeout: 5000 }, plies);
    }
    const { mode, result } = await dataset();
    assert.equal(mode, 'over', 'the game ended');
    const moves = await moveList();
    const final = replayUci(INITIAL_FEN, moves);
    const status = await page.$eval('#status', (e) => e.textContent);
    const outcome = final.outcome();
    if (outcome) {
      assert.equal(result, outcome.winner === 'white' ? '1-0' : outcome.winner === 'black' ? '0-1' : '1/2-1/2', status);
    } else if (/flag fell/.test(status)) {
      const loser = /^White/.test(status) ? 'white' : 'black';
      assert.equal(await clockMs(loser), 0);
    } else {
      assert.match(status, /fifty moves|third time/);
      assert.equal(result, '1/2-1/2');
    }

    await page.click('#copy-pgn');
    const pgn = await page.$eval('#pgn', (e) => e.value);
    const [game] = parsePgn(pgn);
    assert.equal(game.headers.get('Result'), result);
    assert.equal(game.headers.get('TimeControl'), '15+0.1');
    assert.match(pgn, new RegExp(`${result.replace(/[/]/g, '\\/')}\\s*$`), 'the movetext ends with the result');
    const pos = startingPosition(game.headers).unwrap();
    let count = 0;
    for (const node of game.moves.mainline()) {
      const move = parseSan(pos, node.san);
      assert.ok(move, `PGN move ${node.san} reads back`);
      pos.play(move);
      count++;
    }
    assert.equal(count, moves.length);
    assert.equal(makeFen(pos.toSetup()), makeFen(final.toSetup()));

    // And the page reads it back too.
    await page.click('#new-game');
    await page.click('#resign');
    await page.$eval('#pgn', (e, text) => { e.value = text; }, pgn);
    await page.click('#load-pgn');
    await page.waitForFunction((n) => document.body.dataset.plies === String(n), {}, moves.length);
    assert.equal(await page.$eval('#fen', (e) => e.value), makeFen(final.toSetup()));
    console.log(`random game: ${moves.length} half-moves, ${result}: ${status}`);
  });
});

// The level chooser against an engine that announces the strength options
// as each test needs (strength-engine.js, the real engine behind it), and
// whose log shows the very lines the engine was sent.
describe('the level chooser in headless Chromium', () => {
  const wrapper = join(here, 'strength-engine.js');
  let dir, browser;
  const servers = [];

  // A server whose engines announce UCI_Elo over `elo` ('none': no strength
  // options at all), and the log of what they are sent.
  async function serveWithElo(elo) {
    const log = join(dir, `engine-${elo}.log`);
    writeFileSync(log, '');
    const server = await serve({ engine: process.execPath, engineArgs: [wrapper, '--log', log, '--elo', elo, '--', ENGINE, '-uci'] });
    servers.push(server);
    return { server, sent: () => readFileSync(log, 'utf8').split('\n').filter(Boolean) };
  }

  const chooserShown = (page) => page.$eval('#level-choice', (e) => e.checkVisibility());
  const panelOptions = (page) => page.$$eval('#options [data-option]', (els) => els.map((e) => e.dataset.option));

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'brantock-levels-'));
    ({ browser } = await launchChromium({ profile: join(dir, 'profile') }));
  });

  after(async () => {
    await browser?.close();
    for (const server of servers) await server.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test('levels within the announced range; each choice reaches the engine before its next search', async () => {
    const { server, sent } = await serveWithElo('1000-1800');
    const page = await openServedPage(browser, server);
    assert.ok(await chooserShown(page), 'the chooser is shown');
    // 500, 800 and 1840 lie outside 1000-1800.
    assert.deepEqual(await page.$$eval('#level-choice option', (els) => els.map((e) => e.textContent)),
      ['Full strength', 'Casual (1000)', 'Club (1200)', 'Intermediate (1400)', 'Advanced (1550)', 'Expert (1700)']);
    assert.equal(await page.$eval('#level-choice', (e) => e.selectedOptions[0].textContent), 'Full strength');
    const panel = await panelOptions(page);
    assert.ok(panel.includes('Hash'), 'the options panel lists the other options');
    assert.ok(!panel.includes('UCI_LimitStrength') && !panel.includes('UCI_Elo'), 'the chooser alone sets the strength');
    assert.ok(!sent().some((l) => l.includes('UCI_')), 'full strength, the engine\'s default, needs no command');

    // With the engine idle a choice is sent at once.
    await page.select('#level-choice', '1200');
    await until(() => sent().includes('setoption name UCI_Elo value 1200'), 'the Elo');
    const strength = sent().filter((l) => l.includes('UCI_'));
    assert.deepEqual(strength, ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value 1200']);

    // A game at that level: the engine, playing White, moves; the choice
    // was sent once, before its search.
    await page.select('#side-choice', 'black');
    await page.select('#control-choice', '60+0');
    await page.select('#start-choice', 'standard');
    await page.click('#new-game');
    await page.waitForFunction(() => document.body.dataset.plies === '1', { timeout: 20000 });
    let lines = sent();
    assert.ok(lines.indexOf('setoption name UCI_Elo value 1200') < lines.findIndex((l) => l.startsWith('go ')));
    assert.equal(lines.filter((l) => l.includes('UCI_')).length, 2);
    await page.click('#resign');
    await page.waitForFunction(() => document.body.dataset.mode === 'over');

    // During an analysis the search is stopped, the engine told, and the
    // search started again.
    await page.click('#analyse');
    await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
    await until(() => sent().at(-1) === 'go infinite', 'the analysis');
    await page.select('#level-choice', 'full');
    await until(() => sent().at(-1) === 'go infinite' && sent().includes('setoption name UCI_LimitStrength value false'), 'the restart');
    lines = sent();
    const off = lines.indexOf('setoption name UCI_LimitStrength value false');
    assert.equal(lines[off - 1], 'stop');
    assert.match(lines[off + 1], /^position /);
    assert.equal(lines[off + 2], 'go infinite');
    await page.waitForFunction(() => /^\d/.test(document.getElementById('t-depth').textContent), { timeout: 10000 });
    await page.click('#analyse');
    await page.close();
  });

  test('an engine that cannot limit its strength gets no chooser', async () => {
    const { server, sent } = await serveWithElo('none');
    const page = await openServedPage(browser, server);
    assert.equal(await chooserShown(page), false);
    assert.ok((await panelOptions(page)).includes('Hash'));
    await page.click('#analyse');
    await until(() => sent().at(-1) === 'go infinite', 'the analysis');
    assert.ok(!sent().some((l) => l.includes('UCI_')));
    await page.click('#analyse');
    await page.close();
  });
});
