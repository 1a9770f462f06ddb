// Measures how long the web build takes to draw its first main-menu frame, against two floor
// pages. Both fetch and compile the same pelmora.wasm and fetch the data the menu starts on
// (pelmora.data and its list, pelmora.json), then wait for the next animation frame:
//   floor        does nothing more;
//   draw floor   also has the browser decode the pictures of the menu's first frame from that
//                data (its fastest decoder, on its own threads, while the page makes a WebGL
//                context and its shader), uploads them and draws each once: what showing that
//                screen costs at the least, with none of the game's own code run.
// All run in headless Chromium, in a fresh browser context each time (no HTTP cache, no service
// worker), interleaved in a shuffled order, several rounds; the medians and their ratios are
// printed. A measurement, not a test.
//
//   node first_frame.mjs --site build-web/site [--rounds 9] [--chromium /usr/bin/chromium]
//                        [--dpr 1] [--before OTHER_SITE] [--mbps N --latency-ms N]
//
// --before times another build (an older site folder) in the same rounds, with its own floor
// page, for a before-and-after in one run. --mbps (and --latency-ms, default 0) has the browser
// hold every page's downloads to a phone's network, as its developer tools do: on the local
// server the bytes cost next to nothing.
import path from "node:path";
import { launchBrowser, option, site } from "./command_line.mjs";
import { serve } from "./static_server.mjs";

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

// The pictures of the menu's first frame (CGameMenu::FirstFramePictures: the menu's own and the
// gift offer over it).
const FIRST_FRAME_PICTURES = [
  "BuyScene/Gift_3.png", "GameMenu/GameMenuBg.png", "GameMenu/MenuTitle.png", "GameMenu/GameState.png",
  "GameMenu/GameExit.png", "GameMenu/Settle.png", "PauseScene/PauseScene.png", "BuyScene/Buy.png",
  "BuyScene/Cancel.png",
];

// The draw floor: the floor, then the least that shows those pictures (see the top).
const DRAW_FLOOR_PAGE = `<!doctype html><html><body style="margin:0">
<canvas id="c" style="width:100vw;height:100vh;display:block"></canvas><script>
const wanted = ${JSON.stringify(FIRST_FRAME_PICTURES)};
Promise.all([
  WebAssembly.compileStreaming(fetch("pelmora.wasm")),
  fetch("pelmora.data").then((r) => r.arrayBuffer()),
  fetch("pelmora.json").then((r) => r.json()),
]).then(async ([code, data, list]) => {
  // The decodes run on the browser's own threads while the context is made.
  const files = list.files.filter((f) => wanted.includes(f.filename.replace("/resources/", "")));
  if (files.length !== wanted.length) throw new Error("the first package lacks a first-frame picture");
  const decoded = Promise.all(files.map((f) => createImageBitmap(
      new Blob([new Uint8Array(data, f.start, f.end - f.start)], { type: "image/png" }),
      { premultiplyAlpha: "none", colorSpaceConversion: "none" })));
  const canvas = document.getElementById("c");
  canvas.width = Math.round(canvas.clientWidth * devicePixelRatio);
  canvas.height = Math.round(canvas.clientHeight * devicePixelRatio);
  const gl = canvas.getContext("webgl", { alpha: false, depth: false, stencil: false, antialias: false });
  const shader = (type, source) => {
    const s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
      "attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }"));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      "precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }"));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  for (const picture of await decoded) {
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, picture);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }
  requestAnimationFrame(() => { window.pelmoraFirstFrameMs = performance.now(); });
});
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
  const html = (text) => (req, res) =>
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end(text);
  const routes = { "/floor.html": html(FLOOR_PAGE), "/draw-floor.html": html(DRAW_FLOOR_PAGE) };
  const server = await serve(site, routes);
  const beforeServer = before ? await serve(path.resolve(before), routes) : null;
  const browser = await launchBrowser();
  const pages = { game: `${server.url}/index.html`, floor: `${server.url}/floor.html`,
                  "draw floor": `${server.url}/draw-floor.html` };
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
  const ratio = (a, b) => (median(times[a]) / median(times[b])).toFixed(2);
  console.log(`game / floor ${ratio("game", "floor")}, game / draw floor ${ratio("game", "draw floor")}, ` +
              `draw floor / floor ${ratio("draw floor", "floor")}` +
              `${beforeServer ? `; before: game / floor ${ratio("before game", "before floor")}, game / before game ${ratio("game", "before game")}` : ""}` +
              `  (${rounds} rounds, DPR ${dpr}${mbps > 0 ? `, ${mbps} Mbit/s, ${latencyMs} ms latency` : ""}; game: the first menu frame, floor: wasm compiled` +
              ` and the first data fetched, draw floor: and its first-frame pictures drawn)`);
}

main().catch((error) => {
  console.log(`first_frame: ${error.stack}`);
  process.exit(1);
});
