// The game review on the board page in headless Chromium: a loaded game
// reviewed through the page's engine, its graph, labels, better moves and
// summary, its annotated PGN read back by chessops and compared with
// brantock-bench annotate's at the same depth; a review stopped midway; and
// the rule on the table of cases the bench tool's tests read too.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { parsePgn } from 'chessops/pgn';
import { evalText, reviewMove, scoreOfEnd, scoreOfInfo, winningChance } from '../public/review-rule.js';
import { clickSquare } from './board.js';
import { launchChromium } from './chromium.js';
import { ENGINE, openServedPage, serve } from './helpers.js';

const here = dirname(fileURLToPath(import.meta.url));
const BENCH = join(dirname(ENGINE), 'brantock-bench');
const SHOTS = resolve(process.env.BRANTOCK_WEB_SHOTS ?? join(here, '../../build/gui-web'));
const GAMES = join(here, '../../tests/data/review');
const rule = JSON.parse(readFileSync(join(here, '../public/review-rule.json'), 'utf8'));
const settingOf = (name) => rule.settings.find((s) => s.name === name);

// The movetext of a PGN game: everything after its tag pairs, as words.
const movetextWords = (pgn) => pgn.replace(/^\[.*\]\s*$/gm, '').split(/\s+/).filter(Boolean);

function annotateOnCommandLine(file, setting) {
  return execFileSync(BENCH, ['annotate', '--setting', setting, join(GAMES, file)],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
}

describe('the game review in headless Chromium', () => {
  let server, chromium, page;

  before(async () => {
    server = await serve();
    chromium = await launchChromium();
    page = await openServedPage(chromium.browser, server, { height: 900, recordSent: true });
  });

  after(async () => {
    await chromium?.close();
    await server?.close();
  });

  async function loadGame(file) {
    const text = readFileSync(join(GAMES, file), 'utf8');
    await page.$eval('#pgn', (e, v) => { e.value = v; }, text);
    await page.click('#load-pgn');
    return text;
  }

  async function review(setting) {
    await page.waitForFunction(() => !document.getElementById('review-start').disabled);
    await page.select('#review-setting', setting);
    await page.click('#review-start');
    await page.waitForFunction(() => document.body.dataset.review === 'done', { timeout: 120000 });
  }

  async function annotatedPgn() {
    await page.click('#review-copy');
    return page.$eval('#pgn', (e) => e.value);
  }

  test('a loaded game: graph, labels, better moves and an annotated PGN that reads back', async () => {
    const text = await loadGame('legall.pgn');
    const original = parsePgn(text)[0];
    const sans = [...original.moves.mainline()].map((n) => n.san);
    await review('quick');
    // One point of the graph for every position, the start's included.
    assert.equal(await page.$$eval('#review-graph .review-point', (els) => els.length), sans.length + 1);
    // 5... Bxd1 lets White mate in two: a blunder, with the engine's move beside it.
    const labelled = await page.$$eval('#review-moves span.m[data-label]', (els) =>
      els.map((e) => ({ ply: Number(e.dataset.ply), label: e.dataset.label, text: e.textContent })));
    const bxd1 = labelled.find((l) => l.ply === 10);
    assert.ok(bxd1, `5... Bxd1 is labelled (labelled: ${JSON.stringify(labelled)})`);
    assert.equal(bxd1.label, 'blunder');
    assert.match(bxd1.text, /^Bxd1\?\? \(\S+ best\)$/);
    const summary = await page.$$eval('#review-summary [data-side]', (els) => els.map((e) => e.textContent));
    assert.match(summary[1], /^Black: .*1 blunder, average centipawn loss \d+, accuracy [\d.]+%$/);

    // A click on the labelled move shows the position after it and the
    // better move as an arrow on the board.
    await page.click('#review-moves span.m[data-ply="10"]');
    await page.waitForFunction(() => document.body.dataset.reviewPly === '10');
    assert.match(await page.evaluate(() => document.body.dataset.reviewArrow), /^[a-h][1-8][a-h][1-8]$/);
    await page.waitForFunction(() => document.querySelector('#board svg.cg-shapes line'));
    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: join(SHOTS, 'review.png'), fullPage: true });
    // A click on the graph shows its position.
    await page.click('#review-graph .review-point[data-ply="3"]');
    await page.waitForFunction(() => document.body.dataset.reviewPly === '3');

    // The annotated PGN: chessops reads the same moves back, the blunder's
    // glyph, an evaluation after every move but the mate, and a variation.
    const annotated = await annotatedPgn();
    const game = parsePgn(annotated)[0];
    const nodes = [...game.moves.mainline()];
    assert.deepEqual(nodes.map((n) => n.san), sans);
    assert.deepEqual(nodes[9].nags, [4]);
    const evaluated = nodes.filter((n) => (n.comments ?? []).some((c) => /\[%eval [#\d.-]+\]/.test(c)));
    assert.equal(evaluated.length, sans.length - 1);
    assert.ok(annotated.includes('( 5... '), 'the better line is a variation from the blunder\'s position');
    assert.equal(game.headers.get('White'), original.headers.get('White'));

    // brantock-bench annotate at the same depth writes the same movetext:
    // the same evaluations, labels and lines.
    assert.deepEqual(movetextWords(annotated), movetextWords(annotateOnCommandLine('legall.pgn', 'quick')));
    const quick = settingOf('quick');
    assert.ok(annotated.includes(`[Annotator "Brantock, depth ${quick.depth}, at most ${quick.nodes} nodes a position"]`));

    // Back to the game's own position.
    await page.click('#review-back');
    await page.waitForFunction(() => document.body.dataset.reviewPly === '');
  });

  // Forty moves, where some positions' searches stop at the setting's node
  // limit before its depth: the limit is polled at the same nodes both ways.
  // With the engine set to two threads the review still searches on one,
  // and sets the two back afterwards.
  test('a forty-move game at the same setting gives the same review both ways', async () => {
    await page.click('#options-box summary');
    await page.$eval('input[data-option="Threads"]', (e) => { e.value = '2'; e.dispatchEvent(new Event('change')); });
    await loadGame('forty-moves.pgn');
    const from = await page.evaluate(() => window.sentLines.length);
    await review('quick');
    const cli = annotateOnCommandLine('forty-moves.pgn', 'quick');
    assert.deepEqual(movetextWords(await annotatedPgn()), movetextWords(cli));
    assert.match(cli, /\$[246]/, 'the game has labelled moves');
    const sent = (await page.evaluate(() => window.sentLines)).slice(from);
    const threads = sent.filter((l) => l.startsWith('setoption name Threads'));
    assert.deepEqual(threads, ['setoption name Threads value 1', 'setoption name Threads value 2']);
    assert.ok(sent.indexOf(threads[0]) < sent.findIndex((l) => l.startsWith('go ')), 'one thread before the first search');
    assert.ok(sent.lastIndexOf(threads[1]) > sent.findLastIndex((l) => l.startsWith('go ')), 'two again after the last');
    await page.$eval('input[data-option="Threads"]', (e) => { e.value = '1'; e.dispatchEvent(new Event('change')); });
    await page.click('#options-box summary');
  });

  test('a game played on the page is reviewed once it has ended', async () => {
    await page.select('#side-choice', 'white');
    await page.select('#start-choice', 'standard');
    await page.click('#new-game');
    await page.waitForFunction(() => document.body.dataset.mode === 'game');
    assert.equal(await page.$eval('#review-start', (b) => b.disabled), true, 'no review while the game goes on');
    await clickSquare(page, 'e2');
    await clickSquare(page, 'e4');
    await page.waitForFunction(() => Number(document.body.dataset.plies) >= 2, { timeout: 20000 });
    await page.click('#resign');
    await page.waitForFunction(() => document.body.dataset.mode === 'over');
    await review('quick');
    assert.equal(await page.$$eval('#review-graph .review-point', (els) => els.length), 3);
    const game = parsePgn(await annotatedPgn())[0];
    assert.equal(game.headers.get('White'), 'You');
    assert.equal(game.headers.get('Result'), '0-1');
    assert.equal([...game.moves.mainline()][0].san, 'e4');
  });

  test('a review stopped midway says so and leaves the engine free', async () => {
    await loadGame('opera.pgn');
    await page.select('#review-setting', 'deep');
    await page.click('#review-start');
    await page.waitForFunction(() => Number(document.getElementById('review-progress').value) >= 2, { timeout: 60000 });
    await page.click('#review-stop');
    await page.waitForFunction(() => document.body.dataset.review !== 'running');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^Review stopped after \d+ of 34 positions\.$/);
    // The engine answers the next review at once.
    await review('quick');
  });
});

// The rule itself, on the cases the bench tool's tests read too.
describe('the review rule', () => {
  const cases = readFileSync(join(GAMES, 'rule-cases.tsv'), 'utf8').split('\n')
    .filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t'));

  test('labels the table of cases', () => {
    assert.ok(cases.length > 0);
    for (const [what, before, after, first, label] of cases) {
      const m = reviewMove(rule, Number(before), Number(after), first === 'yes');
      assert.equal(m.label < 0 ? 'none' : rule.labels[m.label].name, label, `${what}: chance lost ${m.chanceLoss}`);
      if (first === 'yes') assert.deepEqual([m.centipawnLoss, m.accuracy], [0, 100], what);
    }
  });

  test('evaluations as [%eval] writes them', () => {
    assert.equal(evalText(scoreOfInfo(rule, { cp: -5 }), 'white'), '-0.05');
    assert.equal(evalText(scoreOfInfo(rule, { cp: 150 }), 'black'), '-1.50');
    assert.equal(evalText(scoreOfInfo(rule, { mate: 2 }), 'black'), '#-2');
    assert.equal(evalText(scoreOfEnd(rule, true), 'white'), '');
    assert.equal(winningChance(rule, 0), 50);
    assert.equal(winningChance(rule, rule.mateCentipawns), 100);
  });
});
