// The engine's playing strength as a person chooses it: a named level, each
// an Elo the engine is asked to play at through UCI_LimitStrength and UCI_Elo,
// or its full strength.

// The levels offered, weakest first.
export const STRENGTH_LEVELS = [
  { name: 'Beginner', elo: 500 },
  { name: 'Novice', elo: 800 },
  { name: 'Casual', elo: 1000 },
  { name: 'Club', elo: 1200 },
  { name: 'Intermediate', elo: 1400 },
  { name: 'Advanced', elo: 1550 },
  { name: 'Expert', elo: 1700 },
  { name: 'Master', elo: 1840 },
];

// The chooser's value for no limit at all.
export const FULL_STRENGTH = 'full';

export const LIMIT_OPTION = 'UCI_LimitStrength';
export const ELO_OPTION = 'UCI_Elo';
// The options the level chooser sets; the generic options panel leaves them out.
export const STRENGTH_OPTIONS = new Set([LIMIT_OPTION, ELO_OPTION]);

// The Elo range to assume when the engine's UCI_Elo line gives no usable
// min or max.
export const FALLBACK_ELO_RANGE = { min: 500, max: 1840 };

// What the engine lets the page limit, from its parsed option lines: null
// when it cannot be limited (no UCI_LimitStrength check, or no UCI_Elo spin
// to say how far), else the Elo range it announced and whether it starts
// limited.
export function strengthSupport(options) {
  const limit = options.find((o) => o?.name === LIMIT_OPTION && o.type === 'check');
  const elo = options.find((o) => o?.name === ELO_OPTION && o.type === 'spin');
  if (!limit || !elo) return null;
  const number = (text, fallback) => (text !== undefined && Number.isFinite(Number(text)) ? Number(text) : fallback);
  let min = number(elo.min, FALLBACK_ELO_RANGE.min);
  let max = number(elo.max, FALLBACK_ELO_RANGE.max);
  if (min > max) ({ min, max } = FALLBACK_ELO_RANGE);
  return { min, max, limitedByDefault: limit.default === 'true' };
}

// The levels the engine can play, weakest first. A level outside its range
// is left out rather than moved to the range's edge: moved, two levels could
// play alike under different names and Elos.
export function levelsWithin(range, levels = STRENGTH_LEVELS) {
  return levels.filter((l) => l.elo >= range.min && l.elo <= range.max);
}

export function levelLabel(level) {
  return `${level.name} (${level.elo})`;
}

// The chooser's value for a level, and back: the level, or null for full
// strength (or a value that names no level).
export function levelValue(level) {
  return String(level.elo);
}

export function levelFromValue(value, levels = STRENGTH_LEVELS) {
  return levels.find((l) => levelValue(l) === value) ?? null;
}

// The engine's commands for a level, or for full strength when it is null.
export function strengthCommands(level) {
  if (!level) return [`setoption name ${LIMIT_OPTION} value false`];
  return [`setoption name ${LIMIT_OPTION} value true`, `setoption name ${ELO_OPTION} value ${level.elo}`];
}
