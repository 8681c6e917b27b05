// What every server of the board page shares: the files' types, the packages
// the page loads (a URL prefix and the built files under node_modules it
// comes from), and the two headers that make a page cross-origin isolated,
// which the threaded WebAssembly engine needs for its shared memory.
export const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
};

export const VENDOR_PACKAGES = [
  ['vendor/chessground/', '@lichess-org/chessground'],
  ['vendor/chessops/', 'chessops/dist/esm'],
  ['vendor/badrap-result/', '@badrap/result/dist/mjs'],
];

export const ISOLATION_HEADERS = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};
