// Measures how long the web build takes to draw its first main-menu frame, against a floor page
// that only fetches and compiles the same pelmora.wasm and fetches the data the menu starts on
// (pelmora.data), then waits for the next animation frame. Both run in headless Chromium, in a
// fresh browser context each time (no HTTP cache, no service worker), interleaved in a shuffled
// order, several rounds; the medians and their ratio are printed. A measurement, not a test.
//
//   node first_frame.mjs --site build-web/site [--rounds 9] [--chromium /usr/bin/chromium]
//                        [--dpr 1]
import path from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "./static_server.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const site = path.resolve(option("--site", "build-web/site"));
const chromium = option("--chromium", "/usr/bin/chromium");
const rounds = Number(option("--rounds", "9"));
const dpr = Number(option("--dpr", "1"));

// The floor: the same two downloads and the compile, nothing of the game.
const FLOOR_PAGE = `<!doctype html><html><body><script>
Promise.all([
  WebAssembly.compileStreaming(fetch("pelmora.wasm")),
  fetch("pelmora.data").then((r) => r.arrayBuffer()),
]).then(() => requestAnimationFrame(() => { window.pelmoraFirstFrameMs = performance.now(); }));
</script></body></html>`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function timeOnce(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: dpr });
  await page.goto(url);
  await page.waitForFunction(() => window.pelmoraFirstFrameMs > 0, { timeout: 30000 });
  const ms = await page.evaluate(() => window.pelmoraFirstFrameMs);
  await context.close();
  return ms;
}

async function main() {
  const server = await serve(site, {
    "/floor.html": (req, res) =>
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end(FLOOR_PAGE),
  });
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  const pages = { game: `${server.url}/index.html`, floor: `${server.url}/floor.html` };
  const times = { game: [], floor: [] };
  // One unmeasured load of each first: the browser's own start-up is nobody's cost.
  for (const url of Object.values(pages)) await timeOnce(browser, url);
  for (let round = 0; round < rounds; ++round) {
    const order = Object.keys(pages);
    if (Math.random() < 0.5) order.reverse();
    for (const name of order) times[name].push(await timeOnce(browser, pages[name]));
  }
  await browser.close();
  await server.close();
  const game = median(times.game);
  const floor = median(times.floor);
  const show = (values) => values.map((v) => v.toFixed(0)).join(" ");
  console.log(`game  first menu frame: median ${game.toFixed(1)} ms  (${show(times.game)})`);
  console.log(`floor wasm + data     : median ${floor.toFixed(1)} ms  (${show(times.floor)})`);
  console.log(`ratio ${(game / floor).toFixed(2)}  (${rounds} rounds, DPR ${dpr})`);
}

main().catch((error) => {
  console.log(`first_frame: ${error.stack}`);
  process.exit(1);
});
