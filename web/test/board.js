// The board as the page's tests click it, shared by the served page's tests
// and the static page's.

// Clicks a square of the page's board, from White's side or Black's as the
// board is turned. Chessground keeps the board's place on the page until it
// hears that the page scrolled, and the browser tells it only on its next
// frame; a click that Puppeteer scrolled into view (a button below the
// board's fold) could otherwise land on the square the board was at before.
// So the board is brought into view and a frame is awaited first.
export async function clickSquare(page, square) {
  const board = await page.$('#board cg-board');
  await board.evaluate((e) => {
    e.scrollIntoView({ block: 'nearest' });
    return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  });
  const box = await board.boundingBox();
  const black = await page.$eval('.cg-wrap', (e) => e.classList.contains('orientation-black'));
  let file = square.charCodeAt(0) - 97;
  let rank = Number(square[1]) - 1;
  if (black) { file = 7 - file; rank = 7 - rank; }
  await page.mouse.click(box.x + ((file + 0.5) * box.width) / 8, box.y + ((7 - rank + 0.5) * box.height) / 8);
}
