// The bench tool in a Web Worker of its own, as the engine runs in the board
// page (brantock-worker.js): the page posts the tool's arguments; each
// message back is { line } for a line the tool printed, then { exit } with
// its exit status.
//
// A worker, not the page's own thread, because a page's thread may not
// block: the threaded build's thread that runs the program hands each
// printed line to this thread and waits, and where this thread is the page's
// it spins for the queue's lock instead of sleeping, taking turns on the
// same processor from the search it waits for.
self.onmessage = ({ data: args }) => {
  self.Module = {
    arguments: args,
    // The build's own threads load the tool from here, not from this file.
    mainScriptUrlOrBlob: new URL('brantock-bench.js', self.location.href).href,
    print: (line) => postMessage({ line }),
    printErr: (line) => postMessage({ line }),
    onExit: (status) => postMessage({ exit: status }),
  };
  importScripts('brantock-bench.js');
};
