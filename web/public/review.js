// The game review on the board page: every position of the game searched by
// the engine to the depth of the chosen setting, then the evaluation graph,
// the labelled moves with the engine's better ones, each side's summary and
// the annotated PGN. The rule is review-rule.js's, on the table that
// brantock-bench annotate reads too.
import { normalizeMove } from 'chessops/chess';
import { chessgroundMove } from 'chessops/compat';
import { makeFen } from 'chessops/fen';
import { makeSan } from 'chessops/san';
import { parseUci } from 'chessops/util';
import { positions as gamePositions } from './rules.js';
import {
  annotatedPgn, averageAccuracy, averageCentipawnLoss, evalText, scoreOfEnd, scoreOfInfo, settingText, sideText, winningChance,
} from './review-rule.js';
import { parseInfo } from './uci.js';

const $ = (id) => document.getElementById(id);
const LABEL_COLOURS = { inaccuracy: '#e6c619', mistake: '#f08a24', blunder: '#e53935' };

async function loadRule() {
  const response = await fetch(new URL('./review-rule.json', import.meta.url));
  return response.json();
}

// hooks: search(commands, goArgs, { info(line), done(uci, stale), stopped() })
// runs one search on the page's engine (stopped: the page stopped it); stop()
// stops it; send(line) sends a command; option(name) gives the value an
// engine option is set to (undefined for none); game() gives
// { startFen, moves, result, tags } (moves as the page records them);
// canReview() whether there is a game and the engine is free for it; board(config) sets
// the board; showGame() puts the game's own position back; setStatus(text).
export function setUpReview(hooks) {
  const view = { rule: null, running: null, result: null };
  const settings = $('review-setting');
  loadRule().then((rule) => {
    view.rule = rule;
    settings.textContent = '';
    for (const s of rule.settings) {
      const option = new Option(`${s.name} (depth ${s.depth})`, s.name, false, s.name === rule.defaultSetting);
      option.title = settingText(s);
      settings.add(option);
    }
    update();
  });

  function update() {
    $('review-start').disabled = !view.rule || view.running !== null || !hooks.canReview();
    $('review-stop').disabled = view.running === null;
    $('review-copy').disabled = view.result === null;
    document.body.dataset.review = view.running ? 'running' : view.result ? 'done' : '';
  }

  // Searches the positions one after another; each search starts from a new
  // game so that its result does not hang on what was searched before, and
  // runs on one thread, so that the review is the same every time (and the
  // same as brantock-bench annotate's); the Threads option is put back after.
  function start() {
    const game = hooks.game();
    const setting = view.rule.settings.find((s) => s.name === settings.value);
    const positions = gamePositions(game.startFen, game.moves);
    const threads = hooks.option('Threads');
    const run = { game, setting, positions, searches: [], stopped: false, threads, released: false };
    if (threads !== undefined && threads !== '1') hooks.send('setoption name Threads value 1');
    view.running = run;
    view.result = null;
    $('review-progress').max = positions.length;
    $('review-progress').value = 0;
    hooks.setStatus(`Reviewing the game at ${setting.name} (${settingText(setting)})…`);
    update();
    next(run);
  }

  function next(run) {
    if (run.stopped) return;
    const k = run.searches.length;
    $('review-progress').value = k;
    if (k === run.positions.length) { finish(run); return; }
    const pos = run.positions[k];
    if (pos.isCheckmate() || pos.isStalemate()) {
      run.searches.push({ score: scoreOfEnd(view.rule, pos.isCheck()) });
      next(run);
      return;
    }
    const ucis = run.game.moves.slice(0, k).map((m) => m.uci);
    const position = `position fen ${run.game.startFen}${ucis.length ? ` moves ${ucis.join(' ')}` : ''}`;
    let last = null;
    hooks.search(['ucinewgame', position], `depth ${run.setting.depth} nodes ${run.setting.nodes}`, {
      stopped() { release(run); },
      info(line) {
        const info = parseInfo(line);
        if (info.depth !== undefined && info.pv && (info.cp !== undefined || info.mate !== undefined)) last = info;
      },
      done(uci, stale) {
        // A search the page stopped for something else (a new game, an
        // analysis) ends the review quietly.
        if (stale || run.stopped) { stopped(run, false); return; }
        const toMove = (text) => { const raw = parseUci(text); return raw && normalizeMove(pos, raw); };
        const best = toMove(uci);
        const line = last && last.pv[0] === uci ? pvMoves(pos, last.pv) : [best];
        run.searches.push({ score: scoreOfInfo(view.rule, last ?? { cp: 0 }), best, line });
        next(run);
      },
    });
  }

  // The engine's Threads option as it was before the review.
  function release(run) {
    if (run.released) return;
    run.released = true;
    if (run.threads !== undefined && run.threads !== '1') hooks.send(`setoption name Threads value ${run.threads}`);
  }

  function stopped(run, say) {
    release(run);
    if (view.running !== run) return;
    view.running = null;
    if (say) hooks.setStatus(`Review stopped after ${run.searches.length} of ${run.positions.length} positions.`);
    update();
  }

  function stop() {
    const run = view.running;
    if (!run) return;
    run.stopped = true;
    hooks.stop();
    stopped(run, true);
  }

  function finish(run) {
    const { game, setting, positions, searches } = run;
    const moves = game.moves.map((m) => m.move);
    const sans = game.moves.map((m) => m.san);
    const result = game.result ? game.result.pgn : '*';
    release(run);
    const out = annotatedPgn(view.rule, { tags: game.tags, positions, moves, sans, searches, result, setting: settingText(setting) });
    view.running = null;
    view.result = { ...out, positions, searches, game };
    hooks.setStatus(`Review done: ${game.moves.length} moves at ${setting.name} (${settingText(setting)}).`);
    render();
    update();
  }

  function render() {
    const r = view.result;
    const rule = view.rule;
    // Summary.
    const summary = $('review-summary');
    summary.textContent = '';
    for (const side of ['white', 'black']) {
      const div = document.createElement('div');
      div.dataset.side = side;
      div.dataset.accuracy = averageAccuracy(r.sides[side]).toFixed(1);
      div.dataset.acpl = String(averageCentipawnLoss(r.sides[side]));
      div.textContent = `${side === 'white' ? 'White' : 'Black'}: ${sideText(rule, r.sides[side])}`;
      summary.append(div);
    }
    // Moves, with their labels and the better move beside each labelled one.
    const list = $('review-moves');
    list.textContent = '';
    r.game.moves.forEach((m, k) => {
      const pos = r.positions[k];
      if (pos.turn === 'white' || k === 0) {
        const n = document.createElement('span');
        n.className = 'num';
        n.textContent = `${pos.fullmoves}${pos.turn === 'white' ? '.' : '…'}`;
        list.append(n);
      }
      const label = rule.labels[r.reviews[k].label];
      const s = document.createElement('span');
      s.className = 'm';
      s.dataset.ply = String(k + 1);
      s.textContent = m.san + (label ? label.symbol : '');
      if (label) {
        s.dataset.label = label.name;
        s.style.color = LABEL_COLOURS[label.name];
        const better = document.createElement('small');
        better.className = 'better';
        better.textContent = ` (${makeSan(pos, r.searches[k].best)} best)`;
        s.append(better);
      }
      s.onclick = () => (label ? showLabelled(k) : show(k + 1));
      list.append(s);
    });
    drawGraph();
  }

  // The graph: White's winning chance after each move, from the start.
  function drawGraph() {
    const r = view.result;
    const svg = $('review-graph');
    const W = 300, H = 100;
    const chances = r.searches.map((s, k) => winningChance(view.rule, (r.positions[k].turn === 'white' ? 1 : -1) * s.score.points));
    const n = chances.length;
    const x = (i) => (n <= 1 ? W / 2 : 4 + (i * (W - 8)) / (n - 1));
    const y = (c) => H - 3 - (c / 100) * (H - 6);
    const pts = chances.map((c, i) => `${x(i).toFixed(1)},${y(c).toFixed(1)}`);
    let html = `<line x1="0" y1="${H / 2}" x2="${W}" y2="${H / 2}" stroke="#777" stroke-dasharray="3 3" vector-effect="non-scaling-stroke"/>`;
    html += `<polygon points="${x(0).toFixed(1)},${H} ${pts.join(' ')} ${x(n - 1).toFixed(1)},${H}" fill="#e8e6e3" fill-opacity="0.25"/>`;
    html += `<polyline points="${pts.join(' ')}" fill="none" stroke="#e8e6e3" stroke-width="1.5" vector-effect="non-scaling-stroke"/>`;
    chances.forEach((c, i) => {
      const label = i > 0 ? view.rule.labels[r.reviews[i - 1].label] : undefined;
      const colour = label ? LABEL_COLOURS[label.name] : '#9ccc65';
      const text = evalText(r.searches[i].score, r.positions[i].turn) || 'mate';
      html += `<circle class="review-point" data-ply="${i}" cx="${x(i).toFixed(1)}" cy="${y(c).toFixed(1)}" r="${label ? 3.5 : 2.5}" fill="${colour}"><title>ply ${i}: ${text}</title></circle>`;
    });
    svg.innerHTML = html;
    for (const c of svg.querySelectorAll('.review-point')) c.onclick = () => show(Number(c.dataset.ply));
  }

  // Shows the position after `ply` moves with the move that led there.
  function show(ply) {
    const r = view.result;
    setBoard(r.positions[ply], ply - 1, []);
    select(ply, '');
  }

  // Shows the position labelled move k was played in: the move played as a
  // red arrow, the engine's better move as a green one.
  function showLabelled(k) {
    const r = view.result;
    const [bestFrom, bestTo] = chessgroundMove(r.searches[k].best);
    const [playedFrom, playedTo] = chessgroundMove(r.game.moves[k].move);
    setBoard(r.positions[k], k - 1, [
      { orig: playedFrom, dest: playedTo, brush: 'red' },
      { orig: bestFrom, dest: bestTo, brush: 'green' },
    ]);
    select(k + 1, `${bestFrom}${bestTo}`);
    const label = view.rule.labels[r.reviews[k].label];
    hooks.setStatus(`${r.game.moves[k].san} was ${label.name === 'inaccuracy' ? 'an' : 'a'} ${label.name}: ${makeSan(r.positions[k], r.searches[k].best)} (the green arrow) was best.`);
  }

  // The board at pos, the move of index last highlighted, the shapes drawn.
  function setBoard(pos, last, shapes) {
    hooks.board({
      fen: makeFen(pos.toSetup()),
      turnColor: pos.turn,
      check: pos.isCheck() ? pos.turn : false,
      lastMove: last >= 0 ? chessgroundMove(view.result.game.moves[last].move) : undefined,
      movable: { color: undefined, dests: new Map() },
      drawable: { autoShapes: shapes },
    });
  }

  // The move of `ply` selected in the list (0: the start), and the better
  // move's arrow, for whoever reads the page.
  function select(ply, arrow) {
    for (const el of document.querySelectorAll('#review-moves .m')) el.classList.toggle('selected', Number(el.dataset.ply) === ply);
    document.body.dataset.reviewPly = String(ply);
    document.body.dataset.reviewArrow = arrow;
  }

  function back() {
    hooks.board({ drawable: { autoShapes: [] } });
    for (const el of document.querySelectorAll('#review-moves .m')) el.classList.remove('selected');
    document.body.dataset.reviewPly = '';
    hooks.showGame();
  }

  async function copy() {
    if (!view.result) return;
    $('pgn').value = view.result.pgn;
    try {
      await navigator.clipboard.writeText(view.result.pgn);
      hooks.setStatus('The annotated game is copied as PGN (and shown below the FEN).');
    } catch {
      $('pgn').select();
      hooks.setStatus('The annotated PGN is below the FEN: the browser did not let the page copy it, copy it by hand.');
    }
  }

  $('review-start').onclick = start;
  $('review-stop').onclick = stop;
  $('review-copy').onclick = copy;
  $('review-back').onclick = back;
  return { update, stop, running: () => view.running !== null };
}

// The engine's line as chessops moves, as far as they are legal.
function pvMoves(root, pv) {
  const pos = root.clone();
  const out = [];
  for (const uci of pv) {
    const raw = parseUci(uci);
    const move = raw && normalizeMove(pos, raw);
    if (!move || !pos.isLegal(move)) break;
    out.push(move);
    pos.play(move);
  }
  return out;
}
