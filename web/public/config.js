// The engine this copy of the page talks to: 'socket' for the relay that
// `make web` runs; the static folder's copy says 'worker'.
export const ENGINE_TRANSPORT = 'socket';
