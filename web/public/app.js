// The board page: a game or an analysis against the engine, reached through
// engine.js (the relay's WebSocket or a Web Worker). The board is
// chessground's, the rules chessops'.
import { Chessground } from '@lichess-org/chessground';
import { Chess, normalizeMove } from 'chessops/chess';
import { chessgroundDests, chessgroundMove } from 'chessops/compat';
import { parsePgn } from 'chessops/pgn';
import { opposite, parseSquare, parseUci } from 'chessops/util';
import { CONTROLS, GameClock, clockText, pgnTimeControl } from './clock.js';
import {
  INITIAL_FEN, colourName, fenOf, flagResult, gamePgn, judge, positionFrom, readPgn, recordAndPlay, winFor,
} from './rules.js';
import {
  FULL_STRENGTH, STRENGTH_OPTIONS, levelFromValue, levelLabel, levelValue, levelsWithin, strengthCommands, strengthSupport,
} from './strength.js';
import { openEngine } from './engine.js';
import { EVAL_CAP_CP, parseInfo, parseOption, pvSan, scoreText, whiteCp } from './uci.js';
import { setUpReview } from './review.js';

const $ = (id) => document.getElementById(id);
const THINKING_LINES_KEPT = 40;
const CLOCK_TICK_MS = 100;

const state = {
  mode: 'idle', // idle: a free board; game; over: a finished game; analysis
  startFen: INITIAL_FEN,
  moves: [], // { move, uci, san } from the start position on
  pos: Chess.default(),
  human: 'white',
  clock: null, // the game's GameClock; null on a free board
  result: null, // { pgn: '1-0' | '0-1' | '1/2-1/2', text, termination }
  evals: [], // { ply, cp } White's view after each engine move
  engineName: 'Brantock',
  engineReady: false,
  options: [],
  // The level chooser: null for full strength; `pending` while the engine
  // has yet to be told the choice.
  strength: { level: null, pending: false },
  headers: null, // a loaded game's tag pairs (a Map), kept for its review
};

// Every `go` the page sends gets exactly one `bestmove` back, in order: the
// queue pairs them, and a search the page no longer wants is marked stale so
// that its lines and its move are dropped.
const searches = [];
let engine = null;
let review = null; // the game review (review.js)

const cg = Chessground($('board'), {
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: false },
  highlight: { lastMove: true, check: true },
  animation: { duration: 150 },
});

// ---- Positions and moves -------------------------------------------------

function replay() {
  const pos = positionFrom(state.startFen).pos;
  for (const m of state.moves) pos.play(m.move);
  state.pos = pos;
}

function playMove(move) {
  state.moves.push(recordAndPlay(state.pos, move));
}

// ---- Engine connection ---------------------------------------------------

function send(line) {
  engine?.send(line);
  if (line.startsWith('setoption name Threads')) renderEngineKind();
}

function positionCommand() {
  const base = state.startFen === INITIAL_FEN ? 'position startpos' : `position fen ${state.startFen}`;
  return state.moves.length ? `${base} moves ${state.moves.map((m) => m.uci).join(' ')}` : base;
}

function startSearch(kind, goArgs) {
  sendStrength();
  send(positionCommand());
  send(`go ${goArgs}`);
  searches.push({ kind, ply: state.moves.length, root: state.pos.clone(), stale: false, last: null, started: performance.now() });
  clearThinking();
}

// A search of the game review: its lines and its bestmove go to the
// review's handlers (done also hears of a search that was stopped).
function reviewSearch(commands, goArgs, handlers) {
  for (const line of commands) send(line);
  send(`go ${goArgs}`);
  searches.push({ kind: 'review', handlers, stale: false });
}

function stopSearches() {
  const stopped = searches.filter((s) => !s.stale);
  for (const s of stopped) s.stale = true;
  if (stopped.length) send('stop');
  for (const s of stopped) s.handlers?.stopped();
}

async function connect() {
  const opened = await openEngine({
    onOpen: () => send('uci'),
    onLine: onEngineLine,
    onClose: (reason) => {
      state.engineReady = false;
      if (!state.serverMessage) setStatus(reason);
      updateControls();
    },
  });
  engine = opened;
  renderEngineKind();
}

function renderEngineKind() {
  if (engine) $('engine-kind').textContent = engine.describe();
}

function onEngineLine(line) {
  const words = line.split(' ');
  switch (words[0]) {
    case 'server': onServerLine(words[1], words.slice(2).join(' ')); break;
    case 'id': if (words[1] === 'name') state.engineName = words.slice(2).join(' '); break;
    case 'option': state.options.push(parseOption(line)); break;
    case 'uciok': renderOptions(); renderStrength(); renderEngineKind(); send('isready'); break;
    case 'readyok':
      if (!state.engineReady) {
        state.engineReady = true;
        setStatus(`${state.engineName} is ready: choose a side and a control, then New game; or Analyse.`);
        updateControls();
      }
      break;
    case 'info': onInfo(line); break;
    case 'bestmove': onBestMove(words[1]); break;
    default: break;
  }
}

function onServerLine(kind, text) {
  state.serverMessage = true;
  if (kind === 'busy') setStatus(`The server is busy: ${text}`);
  else if (kind === 'refused') setStatus(`The server refused a command: ${text}`);
  else setStatus(`Engine: ${text}`);
}

// ---- Thinking ----------------------------------------------------------------

const big = (n) => (n >= 1e6 ? `${(n / 1e6).toFixed(1)}M` : n >= 1e4 ? `${Math.round(n / 1e3)}k` : String(n));

function clearThinking() {
  for (const id of ['t-depth', 't-score', 't-nodes', 't-nps']) $(id).textContent = '-';
  $('pv').textContent = '';
  $('thinking-lines').textContent = '';
}

function onInfo(line) {
  const search = searches[0];
  if (!search || search.stale) return;
  if (search.kind === 'review') { search.handlers.info(line); return; }
  const info = parseInfo(line);
  if (info.string !== undefined) {
    const li = document.createElement('li');
    li.textContent = info.string;
    $('thinking-lines').prepend(li);
    return;
  }
  if (info.nodes !== undefined) $('t-nodes').textContent = big(info.nodes);
  if (info.nps !== undefined) $('t-nps').textContent = big(info.nps);
  if (info.depth === undefined || (info.cp === undefined && info.mate === undefined)) return;
  const turn = search.root.turn;
  const san = info.pv ? pvSan(search.root, info.pv) : '';
  search.last = { ...info, turn };
  $('t-depth').textContent = info.seldepth ? `${info.depth}/${info.seldepth}` : String(info.depth);
  $('t-score').textContent = scoreText(info, turn);
  $('pv').textContent = san;
  const li = document.createElement('li');
  li.textContent = `${String(info.depth).padStart(2)} ${scoreText(info, turn).padStart(6)} ${big(info.nodes ?? 0).padStart(6)}  ${san}`;
  $('thinking-lines').prepend(li);
  while ($('thinking-lines').children.length > THINKING_LINES_KEPT) $('thinking-lines').lastChild.remove();
  setEvalBar(whiteCp(info, turn), scoreText(info, turn));
}

function setEvalBar(cp, text) {
  const share = 50 + 50 * (2 / (1 + Math.exp(-0.004 * cp)) - 1);
  $('evalbar-white').style.height = `${share}%`;
  $('evalbar-text').textContent = text;
}

function drawGraph() {
  const svg = $('graph');
  const W = 300, H = 100;
  const y = (cp) => H / 2 - (cp / EVAL_CAP_CP) * (H / 2 - 4);
  const n = state.evals.length;
  const x = (i) => (n <= 1 ? W / 2 : 6 + (i * (W - 12)) / (n - 1));
  const points = state.evals.map((e, i) => `${x(i).toFixed(1)},${y(e.cp).toFixed(1)}`);
  svg.innerHTML =
    `<line x1="0" y1="${H / 2}" x2="${W}" y2="${H / 2}" stroke="#777" stroke-dasharray="3 3" vector-effect="non-scaling-stroke"/>` +
    (n > 1 ? `<polyline points="${points.join(' ')}" fill="none" stroke="#9ccc65" stroke-width="2" vector-effect="non-scaling-stroke"/>` : '') +
    state.evals.map((e, i) => `<circle class="eval-point" cx="${x(i).toFixed(1)}" cy="${y(e.cp).toFixed(1)}" r="2.5" fill="#e8e6e3"><title>ply ${e.ply}: ${(e.cp / 100).toFixed(2)}</title></circle>`).join('');
}

// ---- Options, read from the engine's own answer to `uci` -------------------

function renderOptions() {
  const box = $('options');
  box.textContent = '';
  for (const opt of state.options) {
    // The level chooser beside the game controls sets the strength options;
    // a second, raw control for them here could contradict it.
    if (!opt || STRENGTH_OPTIONS.has(opt.name)) continue;
    const label = document.createElement('label');
    let input;
    if (opt.type === 'button') {
      input = document.createElement('button');
      input.textContent = opt.name;
      input.onclick = () => send(`setoption name ${opt.name}`);
      label.append(input);
    } else {
      if (opt.type === 'check') {
        input = document.createElement('input');
        input.type = 'checkbox';
        input.checked = opt.default === 'true';
        input.onchange = () => send(`setoption name ${opt.name} value ${input.checked}`);
      } else if (opt.type === 'combo') {
        input = document.createElement('select');
        for (const v of opt.vars) input.add(new Option(v, v, false, v === opt.default));
        input.onchange = () => send(`setoption name ${opt.name} value ${input.value}`);
      } else {
        input = document.createElement('input');
        input.type = opt.type === 'spin' ? 'number' : 'text';
        if (opt.min !== undefined) input.min = opt.min;
        if (opt.max !== undefined) input.max = opt.max;
        input.value = opt.default ?? '';
        input.onchange = () => send(`setoption name ${opt.name} value ${input.value}`);
      }
      input.dataset.option = opt.name;
      label.append(`${opt.name} `, input);
    }
    box.append(label);
  }
}

// ---- Playing strength --------------------------------------------------------

// The chooser shows only when the engine can limit its strength to at least
// one of the levels, and then only the levels within the Elo range it
// announced.
function renderStrength() {
  const support = strengthSupport(state.options);
  const levels = support ? levelsWithin(support) : [];
  const choice = $('level-choice');
  $('level').hidden = levels.length === 0;
  if (!support) return;
  choice.textContent = '';
  choice.add(new Option('Full strength', FULL_STRENGTH, true, true));
  for (const level of levels) choice.add(new Option(levelLabel(level), levelValue(level)));
  state.strength = { level: null, pending: false };
  // The chooser starts at full strength: an engine that starts limited is
  // told so at once.
  if (support.limitedByDefault) { state.strength.pending = true; sendStrength(); }
}

function chooseStrength() {
  state.strength.level = levelFromValue($('level-choice').value);
  state.strength.pending = true;
  if (state.mode === 'analysis') {
    // The search on the board was started at the old level: start it again.
    restartAnalysis();
  } else if (searches.length === 0) {
    sendStrength();
    if (state.mode !== 'game') {
      setStatus(`${state.engineName} plays at ${state.strength.level ? levelLabel(state.strength.level) : 'full strength'}.`);
    }
  }
  // Else a search is still running (the engine's move in a game, or one
  // being stopped): UCI sets options while the engine waits, so the choice
  // goes just before the next search.
}

// Tells the engine the chosen level, if it has not been told yet. Called
// just before every `go`, so that each search plays at the level chosen.
function sendStrength() {
  if (!state.strength.pending) return;
  state.strength.pending = false;
  for (const line of strengthCommands(state.strength.level)) send(line);
}

// ---- Clocks -------------------------------------------------------------

const now = () => performance.now();
const remaining = (side) => state.clock.remaining(side, now());

function renderClocks() {
  const bottom = cg.state.orientation;
  for (const [id, side] of [['clock-bottom', bottom], ['clock-top', opposite(bottom)]]) {
    const el = $(id);
    const who = state.mode === 'game' || state.mode === 'over'
      ? `${colourName(side)}: ${side === state.human ? 'you' : state.engineName}` : colourName(side);
    el.querySelector('.who').textContent = who;
    el.querySelector('.time').textContent = state.clock ? clockText(remaining(side)) : '-';
    el.classList.toggle('running', state.clock?.running === side);
    el.classList.toggle('low', state.clock !== null && remaining(side) < 10000);
    el.dataset.side = side;
    el.dataset.ms = state.clock ? String(Math.round(remaining(side))) : '';
  }
}

function tick() {
  const loser = state.clock?.running;
  if (state.mode === 'game' && loser && remaining(loser) <= 0) {
    state.clock.flag(loser);
    finish(flagResult(state.pos, loser));
  }
  renderClocks();
}

// ---- Game flow --------------------------------------------------------------

function chosenControl() {
  const v = $('control-choice').value;
  if (v !== 'custom') return { ...CONTROLS[v], label: $('control-choice').selectedOptions[0].textContent };
  const minutes = Number($('custom-minutes').value);
  const inc = Number($('custom-increment').value);
  const moves = Math.floor(Number($('custom-moves').value));
  if (!(minutes > 0) || !(inc >= 0) || !(moves >= 0)) return null;
  return { base: minutes * 60, inc, moves, label: `${minutes} min${moves ? ` per ${moves} moves` : ''} + ${inc} s` };
}

function newGame() {
  const control = chosenControl();
  if (!control) { setStatus('The custom control needs minutes above zero and no negative numbers.'); return; }
  stopSearches();
  stopAnalysisMode();
  if ($('start-choice').value === 'standard') state.startFen = INITIAL_FEN;
  else state.startFen = fenOf(state.pos);
  state.moves = [];
  state.headers = null;
  replay();
  if (state.pos.isEnd()) { setStatus('The game cannot start from a finished position.'); return; }
  const side = $('side-choice').value;
  state.human = side === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : side;
  state.clock = new GameClock(control, state.pos.turn, now());
  state.evals = [];
  state.result = null;
  state.mode = 'game';
  cg.set({ orientation: state.human });
  send('ucinewgame');
  send('isready');
  const against = state.strength.level ? ` against ${levelLabel(state.strength.level)}` : '';
  setStatus(`Game on: you play ${colourName(state.human)} at ${control.label}${against}.`);
  afterChange();
}

function engineTurn() {
  startSearch('game', state.clock.goArgs(now()));
}

function onBestMove(uci) {
  const search = searches.shift();
  if (search?.kind === 'review') { search.handlers.done(uci, search.stale); return; }
  if (!search || search.stale) return;
  if (search.kind !== 'game' || state.mode !== 'game') return;
  const raw = uci && parseUci(uci);
  const move = raw && normalizeMove(state.pos, raw);
  if (!move || !state.pos.isLegal(move)) {
    finish({ pgn: winFor(state.human), text: `The engine answered with no legal move (${uci}): you win`, termination: 'rules infraction' });
    return;
  }
  const engineSide = state.pos.turn;
  // A move that comes after the engine's flag fell does not count.
  if (remaining(engineSide) <= 0) { tick(); return; }
  state.clock.press(now());
  if (search.last) state.evals.push({ ply: state.moves.length + 1, cp: whiteCp(search.last, search.last.turn) });
  else if (state.evals.length) state.evals.push({ ply: state.moves.length + 1, cp: state.evals.at(-1).cp });
  else state.evals.push({ ply: state.moves.length + 1, cp: 0 });
  playMove(move);
  afterChange();
}

function onBoardMove(orig, dest) {
  const piece = state.pos.board.get(parseSquare(orig));
  const rank = dest[1];
  if (piece?.role === 'pawn' && (rank === '8' || rank === '1')) {
    askPromotion(piece.color, (role) => userMove(orig, dest, role));
  } else {
    userMove(orig, dest);
  }
}

function userMove(orig, dest, promotion) {
  const raw = parseUci(orig + dest + (promotion ? { queen: 'q', rook: 'r', bishop: 'b', knight: 'n' }[promotion] : ''));
  const move = raw && normalizeMove(state.pos, raw);
  if (!move || !state.pos.isLegal(move)) { render(); return; }
  if (state.mode === 'game') {
    if (state.pos.turn !== state.human) { render(); return; }
    if (remaining(state.human) <= 0) { tick(); return; }
    state.clock.press(now());
  }
  playMove(move);
  afterChange();
}

function askPromotion(color, done) {
  const box = $('promotion');
  box.textContent = '';
  const glyphs = color === 'white'
    ? { queen: '♕', rook: '♖', bishop: '♗', knight: '♘' }
    : { queen: '♛', rook: '♜', bishop: '♝', knight: '♞' };
  for (const role of ['queen', 'rook', 'bishop', 'knight']) {
    const b = document.createElement('button');
    b.textContent = glyphs[role];
    b.style.fontSize = '48px';
    b.dataset.role = role;
    b.setAttribute('aria-label', role);
    b.onclick = () => { box.hidden = true; done(role); };
    box.append(b);
  }
  const cancel = document.createElement('button');
  cancel.textContent = '✕';
  cancel.setAttribute('aria-label', 'cancel');
  cancel.onclick = () => { box.hidden = true; render(); };
  box.append(cancel);
  box.hidden = false;
}

function finish(result) {
  state.result = result;
  state.mode = 'over';
  state.clock?.stop(now());
  stopSearches();
  setStatus(`${result.text} (${result.pgn})`);
  fillPgn();
  render();
}

// After any change of the game: judge the position, let the engine think
// when it must, and redraw.
function afterChange() {
  if (state.mode === 'game') {
    const result = judge(state.startFen, state.moves);
    if (result) { finish(result); return; }
    if (state.pos.turn !== state.human) engineTurn();
    else setStatus(`Your move (${colourName(state.human)}).`);
  } else if (state.mode === 'analysis') {
    restartAnalysis();
  }
  render();
}

// ---- Analysis -------------------------------------------------------------

function restartAnalysis() {
  stopSearches();
  const result = judge(state.startFen, state.moves);
  if (state.pos.isEnd()) { setStatus(`Analysis: ${result ? result.text : 'no legal move'}.`); clearThinking(); return; }
  setStatus(result ? `Analysis (${result.text.toLowerCase()}): the engine searches without end.` : 'Analysis: the engine searches without end.');
  startSearch('analysis', 'infinite');
}

function toggleAnalysis() {
  if (state.mode === 'game') return;
  if (state.mode === 'analysis') {
    stopAnalysisMode();
    setStatus('Analysis stopped.');
    render();
    return;
  }
  state.mode = 'analysis';
  afterChange();
}

function stopAnalysisMode() {
  if (state.mode === 'analysis') {
    stopSearches();
    state.mode = 'idle';
  }
}

function takeBack() {
  if (state.moves.length === 0) return;
  if (state.mode === 'game') {
    stopSearches();
    // Back to the last position where it was your move, with your move undone.
    const last = state.moves.length - 1;
    const lastMover = (state.pos.turn === 'white') ? 'black' : 'white';
    let count = lastMover === state.human ? 1 : 2;
    count = Math.min(count, state.moves.length);
    state.moves.splice(last + 1 - count, count);
    state.evals = state.evals.filter((e) => e.ply <= state.moves.length);
    replay();
    state.clock.restart(state.pos.turn, now());
    afterChange();
    return;
  }
  if (state.mode === 'over') { state.mode = 'idle'; state.result = null; }
  state.moves.pop();
  replay();
  afterChange();
}

function resign() {
  if (state.mode !== 'game') return;
  finish({ pgn: winFor(opposite(state.human)), text: `You resign: ${colourName(opposite(state.human))} wins`, termination: 'normal' });
}

function setUpFen() {
  if (state.mode === 'game') return;
  const fen = $('fen').value.trim();
  const { pos, error } = positionFrom(fen);
  if (error) { setStatus(`That FEN cannot be set up: ${error}`); return; }
  state.startFen = fenOf(pos);
  state.moves = [];
  state.headers = null;
  state.evals = [];
  state.result = null;
  state.clock = null;
  if (state.mode === 'over') state.mode = 'idle';
  replay();
  if (state.mode !== 'analysis') setStatus('Position set up: play a game from it, or Analyse.');
  afterChange();
}

// ---- PGN ---------------------------------------------------------------------

function pgnText() {
  const today = new Date();
  const two = (n) => String(n).padStart(2, '0');
  const players = state.clock
    ? { White: state.human === 'white' ? 'You' : state.engineName, Black: state.human === 'black' ? 'You' : state.engineName }
    : { White: '?', Black: '?' };
  return gamePgn(state.startFen, state.moves, state.result, {
    Event: state.clock ? 'Brantock in the browser' : 'Brantock analysis',
    Site: location.host,
    Date: `${today.getFullYear()}.${two(today.getMonth() + 1)}.${two(today.getDate())}`,
    ...players,
    TimeControl: state.clock ? pgnTimeControl(state.clock.control) : undefined,
  });
}

function fillPgn() {
  $('pgn').value = pgnText();
}

async function copyPgn() {
  fillPgn();
  try {
    await navigator.clipboard.writeText($('pgn').value);
    setStatus('The game is copied as PGN (and shown below the FEN).');
  } catch {
    $('pgn').select();
    setStatus('The PGN is below the FEN: the browser did not let the page copy it, copy it by hand.');
  }
}

function loadPgn() {
  if (state.mode === 'game') return;
  const game = readPgn($('pgn').value);
  if (game.error) { setStatus(game.error); return; }
  state.startFen = game.startFen;
  state.moves = game.moves;
  state.headers = game.headers;
  state.evals = [];
  state.clock = null;
  state.result = game.result !== '*' ? { pgn: game.result, text: `Game loaded, result ${game.result}` } : null;
  if (state.mode === 'over') state.mode = 'idle';
  replay();
  if (state.mode !== 'analysis') {
    setStatus(`Game loaded: ${game.moves.length} half-moves${state.result ? `, result ${game.result}` : ''}.`);
  }
  afterChange();
}

// ---- Drawing ----------------------------------------------------------------

function setStatus(text) {
  $('status').textContent = text;
}

function movableColor() {
  if (state.mode === 'game') return state.pos.turn === state.human ? state.human : undefined;
  if (state.mode === 'over') return undefined;
  return state.pos.turn;
}

function render() {
  const last = state.moves.at(-1);
  cg.set({
    fen: fenOf(state.pos),
    turnColor: state.pos.turn,
    check: state.pos.isCheck() ? state.pos.turn : false,
    lastMove: last ? chessgroundMove(last.move) : undefined,
    movable: { color: movableColor(), dests: chessgroundDests(state.pos) },
    drawable: { autoShapes: [] }, // a review's arrow belongs to the position it showed
  });
  if (document.activeElement !== $('fen')) $('fen').value = fenOf(state.pos);
  const moves = $('moves');
  moves.textContent = '';
  const start = positionFrom(state.startFen).pos;
  let number = start.fullmoves;
  let turn = start.turn;
  state.moves.forEach((m, i) => {
    if (turn === 'white' || i === 0) {
      const n = document.createElement('span');
      n.className = 'num';
      n.textContent = turn === 'white' ? `${number}.` : `${number}…`;
      moves.append(n);
    }
    const s = document.createElement('span');
    s.className = 'm';
    s.textContent = m.san;
    s.dataset.uci = m.uci;
    moves.append(s);
    if (turn === 'black') number++;
    turn = opposite(turn);
  });
  moves.scrollTop = moves.scrollHeight;
  drawGraph();
  renderClocks();
  if (state.result) $('pgn').dataset.result = state.result.pgn;
  const body = document.body.dataset;
  body.mode = state.mode;
  body.turn = state.pos.turn;
  body.result = state.result ? state.result.pgn : '';
  body.plies = String(state.moves.length);
  updateControls();
}

function updateControls() {
  const inGame = state.mode === 'game';
  const ready = state.engineReady;
  $('new-game').disabled = !ready;
  $('resign').disabled = !inGame;
  $('takeback').disabled = state.moves.length === 0;
  $('analyse').disabled = !ready || inGame;
  $('analyse').setAttribute('aria-pressed', String(state.mode === 'analysis'));
  $('set-fen').disabled = inGame;
  $('load-pgn').disabled = inGame;
  document.body.dataset.ready = String(ready);
  review?.update();
}

$('new-game').onclick = newGame;
$('takeback').onclick = takeBack;
$('resign').onclick = resign;
$('flip').onclick = () => { cg.toggleOrientation(); renderClocks(); };
$('analyse').onclick = toggleAnalysis;
$('set-fen').onclick = setUpFen;
$('fen').onkeydown = (e) => { if (e.key === 'Enter') setUpFen(); };
$('copy-pgn').onclick = copyPgn;
$('load-pgn').onclick = loadPgn;
$('level-choice').onchange = chooseStrength;
$('control-choice').onchange = () => { $('custom-control').hidden = $('control-choice').value !== 'custom'; };

// The game review: it searches through the same engine connection, when no
// game or analysis needs it.
review = setUpReview({
  search: reviewSearch,
  stop: stopSearches,
  send,
  option: (name) => $('options').querySelector(`[data-option="${name}"]`)?.value,
  game: () => ({
    startFen: state.startFen,
    moves: state.moves,
    result: state.result,
    tags: [...(state.headers ?? parsePgn(pgnText())[0].headers)],
  }),
  canReview: () => state.engineReady && (state.mode === 'idle' || state.mode === 'over') && state.moves.length > 0,
  board: (config) => cg.set(config),
  showGame: render,
  setStatus,
});

setInterval(tick, CLOCK_TICK_MS);
render();
connect();
