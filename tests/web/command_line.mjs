// What the browser scripts (run.mjs, first_frame.mjs) take alike: `--name value` options, the
// built site they load (--site) and the headless Chromium that loads it (--chromium).
import path from "node:path";
import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);

// The value after `name` on the command line, or `fallback`.
export const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};

export const site = path.resolve(option("--site", "build-web/site"));
const chromium = option("--chromium", "/usr/bin/chromium");

// Headless Chromium drawing WebGL with SwiftShader, the software renderer every machine has.
export const launchBrowser = () =>
  puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
