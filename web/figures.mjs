// The web page's figures for the README, and screenshots to look at:
//   node web/figures.mjs      (after scripts/web.sh)
// Prints the load time to a usable page, «Вычислить» on 24 and 10 000 rows,
// the sizes of the WebAssembly and of the single file; writes the
// screenshots into build/web/screenshots/.
import { mkdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { example, launchBrowser, loadFile, openPage, serveSite, showPage, singleFile, site } from './tests/browser.mjs';

const kRuns = 5;
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Observations that grow year by year, with some noise, as real series do.
function manyRows(count) {
  const lines = [];
  for (let year = 1; year <= count; ++year) {
    const wave = Math.sin(year) * 3;
    lines.push(`${100 + year + wave}:${100 + 2 * year}:${100 + year / 2 + wave}`.replaceAll('.', ','));
  }
  return Buffer.from(lines.join('\n'));
}

async function loadTime(browser, url) {
  const times = [];
  for (let run = 0; run < kRuns; ++run) {
    const page = await openPage(browser, url);
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
  }
  return median(times);
}

async function computeTime(browser, url, bytes) {
  const page = await openPage(browser, url);
  await loadFile(page, 'rows.txt', bytes);
  const times = [];
  for (let run = 0; run < kRuns; ++run) {
    times.push(await page.evaluate(() => {
      const start = performance.now();
      document.getElementById('compute').click();
      return performance.now() - start;
    }));
  }
  await page.close();
  return median(times);
}

async function screenshots(browser, url, folder) {
  const sizes = [{ name: 'desktop', width: 1366, height: 768 }, { name: 'phone', width: 390, height: 844 }];
  for (const size of sizes) {
    const page = await openPage(browser, url, { width: size.width, height: size.height });
    await loadFile(page, 'cobb-douglas-1928.txt', readFileSync(example));
    await page.click('#compute');
    await page.screenshot({ path: join(folder, `${size.name}-function.png`) });
    await showPage(page, 'График');
    await page.screenshot({ path: join(folder, `${size.name}-chart.png`), fullPage: true });
    await showPage(page, 'Статистика');
    await page.screenshot({ path: join(folder, `${size.name}-statistics.png`), fullPage: true });
    await page.close();
  }
}

const browser = await launchBrowser();
const server = await serveSite();
const folder = join(site, '..', 'screenshots');
mkdirSync(folder, { recursive: true });
const wasm = readFileSync(join(site, 'cobb-douglas.wasm'));
const kib = (bytes) => `${Math.round(bytes / 1024)} KiB`;
console.log(`load to usable, served:      ${Math.round(await loadTime(browser, server.url))} ms`);
console.log(`load to usable, single file: ${Math.round(await loadTime(browser, `file://${singleFile}`))} ms`);
console.log(`«Вычислить», 24 rows:        ${(await computeTime(browser, server.url, readFileSync(example))).toFixed(1)} ms`);
console.log(`«Вычислить», 10 000 rows:    ${Math.round(await computeTime(browser, server.url, manyRows(10000)))} ms`);
console.log(`WebAssembly:                 ${kib(wasm.length)} (${kib(gzipSync(wasm, { level: 9 }).length)} compressed)`);
console.log(`single file:                 ${kib(statSync(singleFile).size)}`);
await screenshots(browser, server.url, folder);
console.log(`screenshots: ${folder}`);
await browser.close();
server.close();
