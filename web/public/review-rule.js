// The game review's rule and its annotated PGN, on the table in
// review-rule.json that brantock-bench annotate reads too: evaluations
// turned into winning chances, moves labelled by the chance they gave away,
// each side's moves summed up, and the game written with its evaluations,
// labels and the engine's better lines.
import { makeSanAndPlay } from 'chessops/san';
import { opposite } from 'chessops/util';

// A position's evaluation from the side to move's view, from a search's
// last `info` line: { points, mate } with points in centipawns, or
// +-mateCentipawns for a mate either way; mate the moves to it (negative:
// the side to move is mated), 0 for none.
export function scoreOfInfo(rule, info) {
  if (info.mate !== undefined && info.mate !== 0) {
    return { points: info.mate > 0 ? rule.mateCentipawns : -rule.mateCentipawns, mate: info.mate };
  }
  return { points: info.cp ?? 0, mate: 0 };
}

// A position without legal moves: mate or stalemate on the board.
export function scoreOfEnd(rule, inCheck) {
  return { points: inCheck ? -rule.mateCentipawns : 0, mate: 0, checkmated: inCheck };
}

// The side to move's winning chance in percent: a logistic curve of the
// centipawns, 50 at 0.
export function winningChance(rule, points) {
  return 50 + 50 * (2 / (1 + Math.exp(-rule.winningChanceSlope * points)) - 1);
}

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// What a move gave away: before and after from the mover's view; the
// engine's own first choice gives nothing away. label: an index of
// rule.labels, or -1.
export function reviewMove(rule, before, after, firstChoice) {
  const m = { label: -1, centipawnLoss: 0, chanceLoss: 0, accuracy: 100 };
  if (firstChoice) return m;
  const cap = rule.centipawnLossCap;
  m.centipawnLoss = Math.max(0, clamp(before, -cap, cap) - clamp(after, -cap, cap));
  m.chanceLoss = Math.max(0, winningChance(rule, before) - winningChance(rule, after));
  const a = rule.accuracy;
  m.accuracy = clamp(a.scale * Math.exp(-a.decay * m.chanceLoss) - a.offset, 0, 100);
  if (m.centipawnLoss <= rule.firstChoiceMarginCentipawns) return m;
  m.label = rule.labels.findIndex((l) => m.chanceLoss >= l.minimumDrop);
  return m;
}

export function newSide(rule) {
  return { moves: 0, counts: rule.labels.map(() => 0), centipawnLoss: 0, accuracy: 0 };
}

export function addMove(side, m) {
  side.moves++;
  if (m.label >= 0) side.counts[m.label]++;
  side.centipawnLoss += m.centipawnLoss;
  side.accuracy += m.accuracy;
}

export const averageCentipawnLoss = (side) => (side.moves ? Math.round(side.centipawnLoss / side.moves) : 0);
export const averageAccuracy = (side) => (side.moves ? side.accuracy / side.moves : 100);

// "1 inaccuracy, 0 mistakes, 2 blunders, average centipawn loss 34, accuracy 81.2%"
export function sideText(rule, side) {
  const counts = rule.labels.map((l, i) => `${side.counts[i]} ${side.counts[i] === 1 ? l.name : l.plural}`).reverse();
  return `${counts.join(', ')}, average centipawn loss ${averageCentipawnLoss(side)}, accuracy ${averageAccuracy(side).toFixed(1)}%`;
}

// The [%eval] text, White's view: "0.25", "-1.50", "#3", "#-2"; "" for mate
// on the board.
export function evalText(score, turn) {
  if (score.checkmated) return '';
  const sign = turn === 'white' ? 1 : -1;
  if (score.mate) return `#${sign * score.mate}`;
  const cp = sign * score.points;
  const magnitude = Math.abs(cp);
  return `${cp < 0 ? '-' : ''}${Math.floor(magnitude / 100)}.${String(magnitude % 100).padStart(2, '0')}`;
}

// "depth 8, at most 1500000 nodes a position", as brantock-bench annotate
// writes it too.
export function settingText(setting) {
  const parts = [];
  if (setting.depth) parts.push(`depth ${setting.depth}`);
  if (setting.nodes) parts.push(`at most ${setting.nodes} nodes a position`);
  return parts.join(', ');
}

const numberText = (pos) => `${pos.fullmoves}${pos.turn === 'white' ? '.' : '...'}`;

// The engine's line in SAN from pos, numbered, as far as its moves are
// legal one after another and at most variationPlies of them.
export function variationText(rule, root, line) {
  const pos = root.clone();
  const words = [];
  for (const move of line.slice(0, rule.variationPlies)) {
    if (!move || !pos.isLegal(move)) break;
    if (pos.turn === 'white' || words.length === 0) words.push(numberText(pos));
    words.push(makeSanAndPlay(pos, move));
  }
  return words.join(' ');
}

// Words wrapped greedily at PGN's line width.
export const PGN_LINE_WIDTH = 79;
export function wrapWords(words) {
  const lines = [];
  let line = '';
  for (const w of words) {
    if (line && line.length + 1 + w.length > PGN_LINE_WIDTH) { lines.push(line); line = ''; }
    line = line ? `${line} ${w}` : w;
  }
  if (line) lines.push(line);
  return lines.map((l) => `${l}\n`).join('');
}

export const tagText = (name, value) => `[${name} "${String(value).replace(/[\\"]/g, (c) => `\\${c}`)}"]`;

// The review of a game. positions: the game's positions, the start's first
// (chessops); moves: its moves (chessops moves); searches[k]: the search of
// positions[k], { score, best, line } with best and line chessops moves
// (best and line absent where the position has no legal move). Returns
// each move's review and both sides' summaries.
export function reviewGame(rule, positions, moves, searches) {
  const sides = { white: newSide(rule), black: newSide(rule) };
  const reviews = moves.map((move, k) => {
    const before = searches[k].score.points;
    const after = -searches[k + 1].score.points;
    const best = searches[k].best;
    const first = best !== undefined && best.from === move.from && best.to === move.to && best.promotion === move.promotion;
    const m = reviewMove(rule, before, after, first);
    addMove(sides[positions[k].turn], m);
    return m;
  });
  return { reviews, sides };
}

// The annotated PGN: tags (an Annotator tag set to `annotator`), a comment
// with both sides' summaries, every move with its evaluation as [%eval],
// each labelled move with its glyph and the engine's line as a variation.
export function annotatedPgn(rule, { tags, positions, moves, sans, searches, result, setting }) {
  const { reviews, sides } = reviewGame(rule, positions, moves, searches);
  const annotator = `Brantock, ${setting}`;
  let head = '';
  let annotated = false;
  for (const [name, value] of tags) {
    if (name === 'Annotator') annotated = true;
    head += `${tagText(name, name === 'Annotator' ? annotator : value)}\n`;
  }
  if (!annotated) head += `${tagText('Annotator', annotator)}\n`;
  const tokens = [`{ Review at ${setting}. White: ${sideText(rule, sides.white)}. Black: ${sideText(rule, sides.black)}. }`];
  moves.forEach((move, k) => {
    const pos = positions[k];
    const label = rule.labels[reviews[k].label];
    tokens.push(numberText(pos), sans[k]);
    if (label) tokens.push(`$${label.nag}`);
    let comment = '';
    const evaluation = evalText(searches[k + 1].score, opposite(pos.turn));
    if (evaluation) comment = `[%eval ${evaluation}]`;
    if (label) {
      const bestSan = makeSanAndPlay(pos.clone(), searches[k].best);
      comment += ` ${label.name[0].toUpperCase()}${label.name.slice(1)}. ${bestSan} was best.`;
    }
    if (comment) tokens.push(`{ ${comment} }`);
    if (label) tokens.push(`( ${variationText(rule, pos, searches[k].line)} )`);
  });
  tokens.push(result);
  // Words to wrap; a command in a comment ("[%eval 0.25]") stays on one line.
  const words = [];
  for (const w of tokens.join(' ').split(/\s+/).filter((x) => x)) {
    const last = words.at(-1);
    if (last?.startsWith('[%') && !last.endsWith(']')) words[words.length - 1] = `${last} ${w}`;
    else words.push(w);
  }
  return { pgn: `${head}\n${wrapWords(words)}\n`, reviews, sides };
}
