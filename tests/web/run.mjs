// Browser tests of the web build: headless Chromium (SwiftShader WebGL) driven by puppeteer-core
// against the built site, served by a static server of our own on a free loopback port.
//
//   node run.mjs --site build-web/site [--chromium /usr/bin/chromium] [--shots DIR] [--only NAME]
//
// Every check reads the game through Module.pelmoraDump(), the same JSON as the headless dump,
// and touches it as a finger does (DevTools touch events on the canvas). Screenshots of each
// screen go to --shots (default: build-web/shots) in a phone and a tablet viewport. The figures
// (start-up time, frame work time in play) are printed for the build notes, never asserted.
// Exit status 0 when every check passed, 1 otherwise.
import fs from "node:fs";
import path from "node:path";
import { launchBrowser, option, site } from "./command_line.mjs";
import { serve } from "./static_server.mjs";

const shots = path.resolve(option("--shots", path.join(path.dirname(site), "shots")));
const only = option("--only", "");

const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const PHONE_UPRIGHT = { ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false };
const TABLET = { width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
const TIME_NOW = 1798200000;  // what the test's time service answers

// --- Helpers ---

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class CheckFailed extends Error {}
function expect(condition, message) {
  if (!condition) throw new CheckFailed(message);
}

// Polls `probe` (async, returns a value or a falsy one) until it answers, at most `ms`.
async function until(probe, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new CheckFailed(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(50);
  }
}

async function dump(page) {
  const text = await page.evaluate(() => (window.Module && Module.calledRun && Module.pelmoraDump ? Module.pelmoraDump() : ""));
  return text ? JSON.parse(text) : null;
}

// A page of the game with every console error and uncaught exception collected in `errors`.
// `prepare` runs in the page before any of its scripts.
async function openGame(browser, viewport, url, prepare = null) {
  const page = await browser.newPage();
  page.errors = [];
  page.lines = [];
  page.on("console", (message) => {
    page.lines.push(message.text());
    if (message.type() === "error") page.errors.push(message.text());
  });
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await page.setViewport(viewport);
  // Each frame callback's work, measured around the game's own callback, and the time between
  // frames (the browser's frame pace).
  await page.evaluateOnNewDocument(() => {
    window.pelmoraFrameWork = [];
    window.pelmoraFrameGaps = [];
    let last = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      request((time) => {
        const start = performance.now();
        callback(time);
        window.pelmoraFrameWork.push(performance.now() - start);
        if (last) window.pelmoraFrameGaps.push(time - last);
        last = time;
      });
  });
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(url);
  await waitForScene(page, "CGameMenu");
  return page;
}

async function waitForScene(page, scene, ms = 20000) {
  return until(async () => {
    const d = await dump(page);
    return d && d.scene === scene && d.frame > 0 ? d : null;
  }, ms, `the scene ${scene}`);
}

// Where design point (x, y) (origin lower left) is on the page, in CSS pixels.
async function toPage(page, d, x, y) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const v = d.visible;
  return {
    x: rect.left + ((x - v.x) / v.w) * rect.width,
    y: rect.top + (1 - (y - v.y) / v.h) * rect.height,
  };
}

// Taps the button whose normal image is `image` once it has come to rest (a popup grows in).
async function press(page, image) {
  let last = null;
  const button = await until(async () => {
    const d = await dump(page);
    const found = d && d.buttons.find((b) => b.image === image);
    const still = found && last && found.x === last.x && found.y === last.y && found.w === last.w;
    last = found;
    return still ? { d, found } : null;
  }, 8000, `a button ${image} at rest`);
  const at = await toPage(page, button.d, button.found.x, button.found.y);
  await page.touchscreen.tap(at.x, at.y);
}

// Answers the popups a screen opens on a first visit (the gift offer, the daily sign-in) with
// their close buttons, topmost first; `answer` answers the gift offer ("BuyScene/Buy.png"
// takes the gift).
async function closePopups(page, answer = "BuyScene/Cancel.png") {
  const closers = [answer, "SignDay/Cancel.png"];
  await sleep(600);
  for (let i = 0; i < 4; ++i) {
    const d = await dump(page);
    const top = d.buttons.find((b) => closers.includes(b.image));
    if (!top) return;
    await press(page, top.image);
    await sleep(400);
  }
}

async function shot(page, name) {
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

// Main menu -> mode select -> a classic game, by taps; `gift` answers the play scene's offer.
async function walkToClassic(page, shotPrefix, gift = "BuyScene/Cancel.png") {
  await closePopups(page);
  if (shotPrefix) await shot(page, `${shotPrefix}-menu`);
  await press(page, "GameMenu/GameState.png");
  await waitForScene(page, "CGameSelect");
  await closePopups(page);
  if (shotPrefix) await shot(page, `${shotPrefix}-select`);
  await press(page, "GameSelect/Classian.png");
  await waitForScene(page, "CGameMain");
  if (shotPrefix) {
    await sleep(900);
    await shot(page, `${shotPrefix}-offer`);
  }
  await closePopups(page, gift);
  return dump(page);
}

// Two fingers at once, each drawn across one fruit: DevTools touch events with both points.
async function twoFingerSwipe(page, d, a, b) {
  const client = await page.createCDPSession();
  const steps = 8;
  const span = 90;  // design points each side of the fruit
  const points = async (t) => [
    { id: 1, ...(await toPage(page, d, a.x - span + 2 * span * t, a.y)) },
    { id: 2, ...(await toPage(page, d, b.x - span + 2 * span * t, b.y)) },
  ];
  await client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: await points(0) });
  for (let i = 1; i <= steps; ++i) {
    await sleep(16);
    await client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: await points(i / steps) });
  }
  await client.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await client.detach();
}

function summary(values) {
  const sorted = [...values].sort((x, y) => x - y);
  const at = (p) => Number(sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))].toFixed(2));
  return sorted.length ? { frames: sorted.length, median: at(0.5), p90: at(0.9), p99: at(0.99) } : null;
}

// --- Checks ---

const checks = [];
const check = (name, run) => checks.push({ name, run });

check("menu loads with no console error, on a phone and a tablet", async ({ browser, url, figures }) => {
  for (const [name, viewport] of [["phone", PHONE], ["tablet", TABLET]]) {
    const page = await openGame(browser, viewport, url);
    const d = await dump(page);
    expect(d.scene === "CGameMenu", `the first scene is ${d.scene}`);
    const rect = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { w: c.width, h: c.height, scrollW: document.documentElement.scrollWidth };
    });
    // The drawing buffer has the screen's pixel ratio, at most two pixels per point.
    const ratio = Math.min(viewport.deviceScaleFactor, 2);
    expect(rect.w === viewport.width * ratio && rect.h === viewport.height * ratio,
           `the canvas is ${rect.w} x ${rect.h} device pixels`);
    expect(rect.scrollW <= viewport.width, "the page scrolls sideways");
    await sleep(500);
    await shot(page, `${name}-start`);
    if (name === "phone") figures.firstFrameMs = await page.evaluate(() => window.pelmoraFirstFrameMs);
    expect(page.errors.length === 0, `console errors: ${page.errors.join(" | ")}`);
    await page.close();
  }
});

check("taps walk from the main menu to a classic game, sound starts at the first; two fingers slice fruit", async ({ browser, url, figures }) => {
  for (const [name, viewport] of [["tablet", TABLET], ["phone", PHONE]]) {
    // Headless Chromium lets a page sound without a touch; a phone does not. The context starts
    // suspended here as it would on a phone, and only the game's first-touch hook resumes it.
    const page = await openGame(browser, viewport, url, () => {
      const Context = window.AudioContext;
      window.AudioContext = class extends Context {
        constructor(...options) {
          super(...options);
          this.suspend();
        }
      };
    });
    const audio = () => page.evaluate(() => {
      const a = Module.pelmoraAudio;
      const buffers = [...a.buffers.values()];
      return { state: a.ctx ? a.ctx.state : "not made yet", music: !!(a.music && a.music.source),
               decoded: buffers.filter((b) => b).length, failed: buffers.filter((b) => b === null).length };
    });
    const silent = await audio();
    expect(silent.state !== "running" && !silent.music, `sound before any touch: ${JSON.stringify(silent)}`);
    await walkToClassic(page, name);
    const sounding = await until(async () => {
      const now = await audio();
      return now.state === "running" && now.music ? now : null;
    }, 5000, "the music after the first touch");
    expect(sounding.failed === 0 && sounding.decoded > 0, `sounds not decoded: ${JSON.stringify(sounding)}`);
    if (name === "tablet") {
      await sleep(1500);
      await shot(page, "tablet-play");
      await page.close();
      continue;
    }
    let score = 0;
    for (let tries = 0; tries < 40 && score === 0; ++tries) {
      const d = await dump(page);
      const fruit = (d.play ? d.play.objects : []).filter((o) => o.visible && o.kind >= 1 && o.kind <= 8 && o.y > 80 && o.y < d.design.h - 40);
      if (fruit.length < 2) {
        await sleep(100);
        continue;
      }
      fruit.sort((p, q) => p.x - q.x);
      await twoFingerSwipe(page, d, fruit[0], fruit[fruit.length - 1]);
      await sleep(300);
      score = (await dump(page)).play.score;
    }
    expect(score > 0, "no fruit was sliced by the two-finger swipes");
    await shot(page, "phone-play");
    expect(page.errors.length === 0, `console errors: ${page.errors.join(" | ")}`);
    await page.close();
  }
});

check("the menu and its popups work before the rest of the resources arrive; the loading screen holds until they do, then a level game plays", async ({ browser, url, rest }) => {
  rest.hold();
  const page = await openGame(browser, PHONE, url);
  await until(() => rest.asked > 0, 5000, "the page asking for the rest of the resources");
  // Everything the menu can show before the loading screen: the gift offer, the settings.
  await closePopups(page);
  await press(page, "GameMenu/Settle.png");
  await until(async () => (await dump(page)).nodes.includes("MusicSetting"), 3000, "the settings popup");
  await sleep(500);
  await shot(page, "phone-settings-early");
  await press(page, "SignDay/Cancel.png");
  await until(async () => !(await dump(page)).nodes.includes("MusicSetting"), 3000, "the settings closed");
  await press(page, "GameMenu/GameState.png");
  await until(async () => (await dump(page)).nodes.includes("CGameLoading"), 3000, "the loading screen");
  await sleep(3000);  // three times what the loading screen takes with every file there
  const held = await dump(page);
  expect(held.scene === "CGameMenu" && held.nodes.includes("CGameLoading"),
         `the loading screen did not wait: ${held.scene} ${held.nodes.join(",")}`);
  expect(!(await page.evaluate(() => Module.pelmoraRest.arrived)), "the rest arrived while held back");
  await shot(page, "phone-loading-held");
  rest.release();
  await waitForScene(page, "CGameSelect", 15000);
  await closePopups(page);
  await press(page, "GameSelect/Level.png");
  await waitForScene(page, "CLevelSelect");
  await press(page, "LevelSelect/ToPlaySelect.png");
  await waitForScene(page, "CGameMain");
  await closePopups(page);
  await shot(page, "phone-level-hint");
  await press(page, "GameMain/Hint.png");  // the level's task, shown before it starts
  const playing = await until(async () => {
    const d = await dump(page);
    return d.level && d.play && d.play.objects.some((o) => o.visible) ? d : null;
  }, 10000, "fruit in the level game");
  expect(playing.level.task, "the level game has no task");
  await shot(page, "phone-level-after-rest");
  expect(page.errors.length === 0, `console errors: ${page.errors.join(" | ")}`);
  await page.close();
});

check("a first package that fails to arrive is fetched again, and a browser that gives no audio context plays silent", async ({ browser, url, first }) => {
  first.failures = 2;  // the page's own fetch and the first try again
  const page = await openGame(browser, PHONE, url, () => {
    window.AudioContext = class {
      constructor() { throw new DOMException("no audio here", "NotSupportedError"); }
    };
    // What the loading cover said while the game waited.
    window.pelmoraCoverTexts = [];
    document.addEventListener("DOMContentLoaded", () => {
      const message = document.getElementById("message");
      new MutationObserver(() => window.pelmoraCoverTexts.push(message.textContent))
          .observe(message, { childList: true, characterData: true, subtree: true });
    });
  });
  const cover = await page.evaluate(() => window.pelmoraCoverTexts);
  expect(cover.some((t) => t.includes("Waiting for the network")), `the cover said only: ${JSON.stringify(cover)}`);
  expect(first.failures === 0, `pelmora.data was not asked for again (${first.failures} failures left)`);
  expect(page.lines.some((l) => l.includes("pelmora.data did not arrive")), "no line says the first package did not arrive");
  await until(() => page.lines.some((l) => l.includes("the browser gives no audio context")), 5000,
              "a line saying there is no audio context");
  await walkToClassic(page, null);
  // The browser's own line for each refused fetch is expected; nothing else.
  const errors = page.errors.filter((e) => !e.includes("status of 503"));
  expect(errors.length === 0, `console errors: ${errors.join(" | ")}`);
  await page.close();
});

check("held upright or hidden the game stops, and comes back behind the pause screen; Escape resumes and pauses", async ({ browser, url }) => {
  const page = await openGame(browser, PHONE, url);
  await walkToClassic(page, null);
  const paused = (d) => d.nodes.includes("CPauseScene");
  const hintShown = () => page.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none");
  let other = null;
  // Each way away from the game: how to leave, how long to stay, how to come back.
  const ways = [
    {
      name: "held upright",
      stay: 6000,
      leave: async () => {
        await page.setViewport(PHONE_UPRIGHT);
        await until(hintShown, 3000, "the turn-your-phone hint");
        await shot(page, "phone-upright");
      },
      back: async () => {
        await page.setViewport(PHONE);
        await until(async () => !(await hintShown()), 3000, "the hint gone");
      },
    },
    {
      name: "hidden",
      stay: 700,
      leave: async () => {
        other = await browser.newPage();
        await other.bringToFront();
        await until(() => page.evaluate(() => document.visibilityState === "hidden"), 3000, "the page hidden");
      },
      back: async () => {
        await page.bringToFront();
        await until(() => page.evaluate(() => document.visibilityState === "visible"), 3000, "the page shown");
        await other.close();
      },
    },
  ];
  for (const way of ways) {
    const playing = await until(async () => {
      const d = await dump(page);
      return !d.globals.g_nPause && !paused(d) ? d : null;
    }, 5000, `the game in play before it is ${way.name}`);
    await way.leave();
    const away = await dump(page);
    await sleep(way.stay);
    const later = await dump(page);
    await way.back();
    const back = await until(async () => {
      const d = await dump(page);
      return d.frame > later.frame ? d : null;
    }, 3000, `a frame after being ${way.name}`);
    expect(later.time === away.time, `${way.name}: the game ran on: ${away.time} -> ${later.time}`);
    expect(back.play.misses === playing.play.misses, `${way.name}: misses ${playing.play.misses} -> ${back.play.misses}`);
    expect(paused(back) && back.globals.g_nPause, `${way.name}: back without the pause screen: ${back.nodes.join(",")}`);
    if (way.name === "held upright") {
      expect(back.play.misses === 0, `misses counted before the phone was turned: ${back.play.misses}`);
      await shot(page, "phone-pause-on-return");
    }
    // Escape presses the pause screen's resume, as in a window.
    await page.keyboard.press("Escape");
    await until(async () => {
      const d = await dump(page);
      return !paused(d) && !d.globals.g_nPause;
    }, 3000, `Escape resuming the game after being ${way.name}`);
  }
  // And during play Escape presses the pause button.
  await page.keyboard.press("Escape");
  await until(async () => paused(await dump(page)), 3000, "the pause screen after Escape in play");
  expect(page.errors.length === 0, `console errors: ${page.errors.join(" | ")}`);
  await page.close();
});

check("progress survives a reload: every stored key, the classic best score and a gift's items among them", async ({ browser, url, figures }) => {
  const page = await openGame(browser, PHONE, url);
  await walkToClassic(page, null, "BuyScene/Buy.png");
  await page.evaluate(() => { window.pelmoraFrameWork = []; window.pelmoraFrameGaps = []; });
  // Slice what comes until a score stands, then let the fruit fall: three misses end the game.
  await until(async () => {
    const d = await dump(page);
    const fruit = (d.play ? d.play.objects : []).filter((o) => o.visible && o.kind >= 1 && o.kind <= 8 && o.y > 80);
    if (fruit.length >= 2) await twoFingerSwipe(page, d, fruit[0], fruit[1]);
    return d.play && d.play.score > 0;
  }, 20000, "a score");
  const ended = await until(async () => {
    const d = await dump(page);
    return d.end ? d : null;
  }, 40000, "the end of the classic game");
  await shot(page, "phone-end");
  const frames = await page.evaluate(() => [window.pelmoraFrameWork, window.pelmoraFrameGaps]);
  figures.playFrameWorkMs = summary(frames[0]);
  figures.playFrameGapMs = summary(frames[1]);
  const before = ended.store;
  expect(before.Max_Score > 0, `no best score stored: ${JSON.stringify(before)}`);
  expect(before.Pass_Level >= 1, `no pass level stored: ${JSON.stringify(before)}`);
  expect(Object.keys(before).some((k) => /^Item_\d$/.test(k) && before[k] > 0), `no items stored: ${JSON.stringify(before)}`);
  await page.reload();
  const again = await waitForScene(page, "CGameMenu");
  for (const [key, value] of Object.entries(before))
    expect(again.store[key] === value, `${key} was ${value}, after the reload ${again.store[key]}`);
  expect(page.errors.length === 0, `console errors: ${page.errors.join(" | ")}`);
  await page.close();
});

check("a browser that refuses the storage plays on without saving", async ({ browser, url }) => {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(() => {
    Storage.prototype.setItem = function () {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  });
  await page.goto(url);
  await waitForScene(page, "CGameMenu");
  expect(lines.some((l) => l.includes("progress will not be saved")), "no line says progress will not be saved");
  await walkToClassic(page, null);
  await page.close();
});

check("the daily reward asks the page's own time service, within the client's limits", async ({ browser, url, requests }) => {
  const page = await openGame(browser, PHONE, `${url}?time_service=/`);
  const d = await until(async () => {
    const now = await dump(page);
    return now.clock.now === TIME_NOW ? now : null;
  }, 8000, "the clock set from /time.php");
  expect(requests.time > 0 && d.clock.requests > 0, "no request reached /time.php");
  expect(page.errors.length === 0, `console errors: ${page.errors.join(" | ")}`);
  await page.close();
  // Answers the game must refuse: the exchange fails with the reason in the log, and no time.
  const refused = [
    ["/big", "response body over 65536 bytes"],      // announced too long
    ["/stream", "response body over 65536 bytes"],   // no length given, too long as it streams
    ["/gone", "HTTP status 404"],
  ];
  for (const [base, reason] of refused) {
    const bad = await openGame(browser, PHONE, `${url}?time_service=${base}`);
    await until(() => bad.lines.some((line) => line.includes(reason)), 8000, `"${reason}" for ${base}`);
    const now = await dump(bad);
    expect(now.clock.now !== TIME_NOW && now.clock.requests > 0, `${base}: the clock reads ${now.clock.now}`);
    await bad.close();
  }
});

check("once loaded, the game starts offline, the rest of the resources too", async ({ browser, url }) => {
  const page = await openGame(browser, PHONE, url);
  await until(() => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !!(registration && registration.active);
  }), 15000, "the service worker active");
  // Nothing of the online page still on its way when the network goes.
  await until(() => page.evaluate(() => Module.pelmoraRest && Module.pelmoraRest.arrived), 15000,
              "the rest of the resources");
  await page.setOfflineMode(true);
  page.errors.length = 0;
  await page.reload();
  await waitForScene(page, "CGameMenu");
  const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
  expect(controlled, "the reloaded page is not served by the service worker");
  // The second package comes from the cache as well: past the loading screen into a game, with
  // no file missing on the way. (The browser's own line for a request the network refused, such
  // as its look for a newer service worker, is no fault of the game's.)
  await walkToClassic(page, null);
  const errors = page.errors.filter((e) => !e.includes("net::ERR_INTERNET_DISCONNECTED"));
  expect(errors.length === 0, `console errors offline: ${errors.join(" | ")}`);
  await page.setOfflineMode(false);
  await page.close();
});

// --- Run ---

async function main() {
  expect(fs.existsSync(path.join(site, "index.html")), `no site at ${site}: build it with ./scripts/web`);
  const requests = { time: 0 };
  // The second package, served at once or held back until a check releases it.
  const rest = {
    asked: 0,
    held: null,
    hold() { this.held = []; },
    release() {
      const waiting = this.held || [];
      this.held = null;
      for (const send of waiting) send();
    },
  };
  const sendRest = (req, res) => {
    const bytes = fs.readFileSync(path.join(site, "pelmora-rest.data"));
    res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": bytes.length,
                         "Cache-Control": "no-cache" }).end(bytes);
  };
  // The first package, refused with a 503 as many times as a check asks.
  const first = { failures: 0 };
  const server = await serve(site, {
    "/pelmora.data": (req, res) => {
      if (first.failures > 0) {
        first.failures -= 1;
        res.writeHead(503, { "Content-Type": "text/plain", "Cache-Control": "no-store" }).end("busy");
        return;
      }
      const bytes = fs.readFileSync(path.join(site, "pelmora.data"));
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": bytes.length,
                           "Cache-Control": "no-cache" }).end(bytes);
    },
    "/pelmora-rest.data": (req, res) => {
      rest.asked += 1;
      if (rest.held) rest.held.push(() => sendRest(req, res));
      else sendRest(req, res);
    },
    "/time.php": (req, res) => {
      requests.time += 1;
      res.writeHead(200, { "Content-Type": "text/plain", "Cache-Control": "no-store" }).end(String(TIME_NOW));
    },
    "/big/time.php": (req, res) => res.writeHead(200).end(`${TIME_NOW}`.padEnd(70000, " ")),
    "/stream/time.php": (req, res) => {
      res.writeHead(200, { "Content-Type": "text/plain" });
      let sent = 0;
      const more = () => {
        if (res.destroyed || sent >= 100000) return res.end();
        res.write(" ".repeat(10000));
        sent += 10000;
        setTimeout(more, 10);
      };
      more();
    },
    "/gone/time.php": (req, res) => res.writeHead(404, { "Content-Type": "text/plain" }).end("no time here"),
  });
  const figures = {};
  let failed = 0;
  for (const { name, run } of checks) {
    if (only && !name.includes(only)) continue;
    // A fresh profile per check: its own storage, service worker and cache.
    const browser = await launchBrowser();
    const started = Date.now();
    try {
      await run({ browser, url: `${server.url}/`, figures, requests, rest, first });
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}: ${error instanceof CheckFailed ? error.message : error.stack}`);
    } finally {
      rest.release();
      await browser.close();
    }
  }
  await server.close();
  console.log(`figures: ${JSON.stringify(figures)}`);
  console.log(failed ? `${failed} check(s) failed` : "all checks passed");
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.log(`FAIL ${error.message}`);
  process.exit(1);
});
