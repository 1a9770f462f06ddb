// Measures how long the web build takes to draw its first main-menu frame, against a floor page
// that only fetches and compiles the same pelmora.wasm and fetches the data the menu starts on
// (pelmora.data and its list, pelmora.json), then waits for the next animation frame. Both run in headless Chromium, in a
// fresh browser context each time (no HTTP cache, no service worker), interleaved in a shuffled
// order, several rounds; the medians and their ratio are printed. A measurement, not a test.
//
//   node first_frame.mjs --site build-web/site [--rounds 9] [--chromium /usr/bin/chromium]
//                        [--dpr 1] [--before OTHER_SITE] [--mbps N --latency-ms N]
//
// --before times another build (an older site folder) in the same rounds, with its own floor
// page, for a before-and-after in one run. --mbps (and --latency-ms, default 0) has the browser
// hold every page's downloads to a phone's network, as its developer tools do: on the local
// server the bytes cost next to nothing.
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
const before = option("--before", "");
const mbps = Number(option("--mbps", "0"));
const latencyMs = Number(option("--latency-ms", "0"));

// The floor: the same downloads and the compile, nothing of the game.
const FLOOR_PAGE = `<!doctype html><html><body><script>
Promise.all([
  WebAssembly.compileStreaming(fetch("pelmora.wasm")),
  fetch("pelmora.data").then((r) => r.arrayBuffer()),
  fetch("pelmora.json").then((r) => (r.ok ? r.json() : null)),  // older builds have no list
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
  if (mbps > 0) {
    const cdp = await page.createCDPSession();
    const bytesPerSecond = (mbps * 1e6) / 8;
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: latencyMs,
      downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond,
    });
  }
  await page.goto(url);
  await page.waitForFunction(() => window.pelmoraFirstFrameMs > 0, { timeout: 30000 });
  const ms = await page.evaluate(() => window.pelmoraFirstFrameMs);
  await context.close();
  return ms;
}

async function main() {
  const routes = {
    "/floor.html": (req, res) =>
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end(FLOOR_PAGE),
  };
  const server = await serve(site, routes);
  const beforeServer = before ? await serve(path.resolve(before), routes) : null;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  const pages = { game: `${server.url}/index.html`, floor: `${server.url}/floor.html` };
  if (beforeServer) {
    pages["before game"] = `${beforeServer.url}/index.html`;
    pages["before floor"] = `${beforeServer.url}/floor.html`;
  }
  const times = Object.fromEntries(Object.keys(pages).map((name) => [name, []]));
  // One unmeasured load of each first: the browser's own start-up is nobody's cost.
  for (const url of Object.values(pages)) await timeOnce(browser, url);
  for (let round = 0; round < rounds; ++round) {
    const order = Object.keys(pages);
    for (let i = order.length - 1; i > 0; --i) {
      const j = Math.floor(Math.random() * (i + 1));
      [order[i], order[j]] = [order[j], order[i]];
    }
    for (const name of order) times[name].push(await timeOnce(browser, pages[name]));
  }
  await browser.close();
  await server.close();
  if (beforeServer) await beforeServer.close();
  const show = (values) => values.map((v) => v.toFixed(0)).join(" ");
  for (const [name, values] of Object.entries(times))
    console.log(`${name.padEnd(12)}: median ${median(values).toFixed(1).padStart(6)} ms  (${show(values)})`);
  const ratio = (prefix) => (median(times[`${prefix}game`]) / median(times[`${prefix}floor`])).toFixed(2);
  console.log(`game / floor ${ratio("")}${beforeServer ? `, before: ${ratio("before ")}` : ""}` +
              `  (${rounds} rounds, DPR ${dpr}${mbps > 0 ? `, ${mbps} Mbit/s, ${latencyMs} ms latency` : ""}; game: the first menu frame, floor: wasm compiled` +
              ` and the first data fetched)`);
}

main().catch((error) => {
  console.log(`first_frame: ${error.stack}`);
  process.exit(1);
});
