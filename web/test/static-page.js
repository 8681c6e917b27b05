// Shared by the tests of the static folder (make web-static) in headless
// Chromium: the browser, a page that records the engine's lines, and the
// page driven as a person would drive it.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess, normalizeMove } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { parseUci } from 'chessops/util';
import { clickSquare } from './board.js';
import { launchChromium } from './chromium.js';

const here = dirname(fileURLToPath(import.meta.url));
export const FOLDER = resolve(process.env.BRANTOCK_WEB_STATIC ?? join(here, '../../build/web'));
if (!existsSync(join(FOLDER, 'index.html'))) throw new Error(`no static page in ${FOLDER}: run make web-static`);
// How soon the engine must answer stop and isready while it searches.
export const ANSWER_MS = 250;
export const ANALYSIS_FEN = 'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4';

export const launch = () => launchChromium();

// A page that records every engine line it receives, with the time, and
// every page error.
export async function openPage(browser, { bypassServiceWorker = false } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  if (bypassServiceWorker) await page.setBypassServiceWorker(true);
  await page.evaluateOnNewDocument(() => {
    const Native = window.Worker;
    window.engineLines = [];
    window.Worker = class extends Native {
      constructor(url, options) {
        super(url, options);
        window.engineWorker = this;
        // Every engine this tab started, across its reloads.
        sessionStorage.setItem('engines', `${sessionStorage.getItem('engines') ?? ''} ${url}`.trim());
        this.addEventListener('message', (e) => window.engineLines.push({ line: String(e.data), at: performance.now() }));
      }
    };
  });
  await page.setViewport({ width: 1000, height: 760 });
  return { page, errors };
}

export const ready = (page) => page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
export const engineKind = (page) => page.$eval('#engine-kind', (e) => e.textContent);
export const moveList = (page) => page.$$eval('#moves span.m', (els) => els.map((e) => e.dataset.uci));

// The time from sending `command` to the engine during a search until the
// first line matching `answer`, in milliseconds.
export function answerTime(page, command, answer) {
  return page.evaluate((c, a, wait) => new Promise((done, fail) => {
    const worker = window.engineWorker;
    const pattern = new RegExp(a);
    // Each line the worker posts is looked at as it comes; the time is the
    // one the page's own listener recorded for it.
    const heard = (e) => {
      if (!pattern.test(String(e.data))) return;
      worker.removeEventListener('message', heard);
      clearTimeout(deadline);
      done(window.engineLines.findLast((l) => l.line === String(e.data)).at - sent);
    };
    const deadline = setTimeout(() => {
      worker.removeEventListener('message', heard);
      fail(new Error(`no answer to ${c}`));
    }, wait);
    worker.addEventListener('message', heard);
    const sent = performance.now();
    worker.postMessage(c);
  }), command, answer.source, 10000);
}

// The game so far, replayed with chessops: every move must be legal.
function replay(ucis) {
  const pos = Chess.default();
  for (const [i, uci] of ucis.entries()) {
    const move = normalizeMove(pos, parseUci(uci));
    assert.ok(pos.isLegal(move), `move ${i + 1} (${uci}) is legal`);
    pos.play(move);
  }
  return pos;
}

// Plays a game as White at the lowest level: the person's moves are the
// first legal ones that promote to nothing, each answered by the engine.
export async function playGame(page, movesEach) {
  const levels = await page.$$eval('#level-choice option', (els) => els.map((e) => e.value));
  await page.select('#level-choice', levels.at(-1) === 'full' ? levels[0] : levels.at(-1));
  await page.select('#side-choice', 'white');
  await page.select('#control-choice', '180+2');
  await page.select('#start-choice', 'standard');
  await page.click('#new-game');
  await page.waitForFunction(() => document.body.dataset.mode === 'game');
  for (let n = 0; n < movesEach; n++) {
    const pos = replay(await moveList(page));
    if ((await page.evaluate(() => document.body.dataset.mode)) !== 'game') break;
    const [from, tos] = [...chessgroundDests(pos)].find(([f, ts]) => ts.some((t) => !(pos.board.get(parseSquareName(f))?.role === 'pawn' && /[18]$/.test(t)))) ?? [];
    const to = tos.find((t) => !(pos.board.get(parseSquareName(from))?.role === 'pawn' && /[18]$/.test(t)));
    await clickSquare(page, from);
    await clickSquare(page, to);
    await page.waitForFunction((p) => Number(document.body.dataset.plies) >= p || document.body.dataset.mode !== 'game',
      { timeout: 30000 }, 2 * n + 2);
  }
  const moves = await moveList(page);
  replay(moves);
  const mode = await page.evaluate(() => document.body.dataset.mode);
  assert.ok(mode === 'over' || moves.length >= 2 * movesEach, `the game ended or reached ${movesEach} moves each`);
  return moves;
}

function parseSquareName(name) {
  return name.charCodeAt(0) - 97 + 8 * (Number(name[1]) - 1);
}

// Analysis of a set-up position: lines come while the engine searches, and
// the Analyse button stops it.
export async function analyseAndStop(page, during = async () => {}) {
  await page.$eval('#fen', (e, fen) => { e.value = fen; }, ANALYSIS_FEN);
  await page.click('#set-fen');
  await page.click('#analyse');
  await page.waitForFunction(() => document.body.dataset.mode === 'analysis');
  await page.waitForFunction(() => document.querySelectorAll('#thinking-lines li').length > 0
    && document.getElementById('pv').textContent.length > 0, { timeout: 20000 });
  await during();
  await page.click('#analyse');
  await page.waitForFunction(() => document.body.dataset.mode === 'idle');
}

// How soon isready (during the page's analysis) and stop (ending a search
// of the test's own) are answered, in milliseconds.
export async function answerTimes(page) {
  let isready;
  await analyseAndStop(page, async () => { isready = await answerTime(page, 'isready', /^readyok$/); });
  const from = await page.evaluate(() => {
    window.engineWorker.postMessage('position startpos moves e2e4');
    window.engineWorker.postMessage('go infinite');
    return window.engineLines.length;
  });
  await page.waitForFunction((n) => window.engineLines.slice(n).some((l) => /^info .*\bpv\b/.test(l.line)), { timeout: 20000 }, from);
  const stop = await answerTime(page, 'stop', /^bestmove /);
  return { isready, stop };
}
