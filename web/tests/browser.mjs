// What the browser tests share: the built page served as a static web
// server serves it, Debian's Chromium driven headless, the command-line
// report to compare with, and readers of what the page shows.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// scripts/web.sh installs the npm packages into the build folder.
const { chromium } = createRequire(join(root, 'build', 'web', 'npm', 'package.json'))('playwright-core');
export const site = join(root, 'build', 'web', 'site');
export const singleFile = join(root, 'build', 'web', 'cobb-douglas.html');
export const example = join(root, 'examples', 'cobb-douglas-1928.txt');
const cli = process.env.COBB_CLI || join(root, 'build', 'test', 'cli', 'cobb-douglas-cli');

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

// Serves the site folder on a free port; resolves to its address.
export function serveSite() {
  const server = createServer((request, response) => {
    const path = join(site, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!path.startsWith(site) || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[extname(path)] || 'application/octet-stream' });
    createReadStream(path).pipe(response);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    close: () => server.close(),
  })));
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.COBB_CHROMIUM || '/usr/bin/chromium',
    // As root Chromium refuses its sandbox.
    args: ['--no-sandbox'],
  });
}

// A fresh page at `url`, once the estimator has loaded.
export async function openPage(browser, url, viewport = { width: 1366, height: 768 }) {
  const page = await browser.newPage({ viewport, acceptDownloads: true });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(url);
  await page.waitForSelector('body[data-ready=true]');
  return page;
}

export const cliAvailable = () => existsSync(cli);

// The command-line program's output on a file, as text or parsed JSON.
export function cliReport(file, ...options) {
  return execFileSync(cli, ['--separator', ',', ...options, file], { encoding: 'utf8' });
}
export const cliJson = (file, ...options) => JSON.parse(cliReport(file, '--json', ...options));

// The texts of a table's data rows; an input's value stands for its cell.
export function tableRows(page, id) {
  return page.$$eval(`#${id} tbody tr[data-row]`, (rows) => rows.map((row) => [...row.cells].map(
    (cell) => (cell.firstElementChild ? cell.firstElementChild.value : cell.textContent))));
}

export const text = (page, selector) => page.textContent(selector);
export const value = (page, selector) => page.inputValue(selector);

// The message box's text, then closes it; the empty text when none is open.
export async function takeMessage(page) {
  if (!(await page.$eval('#message', (dialog) => dialog.open))) return '';
  const message = await text(page, '#message-text');
  await page.click('#message button');
  return message;
}

// The cell input of the observation table at (column, row), rows from 1.
export const observationCell = (page, column, row) =>
  page.locator(`#observations tr[data-row="${row}"] td:nth-child(${column + 1}) input`);

export async function loadFile(page, name, bytes) {
  await page.setInputFiles('#open-file', { name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
  await page.waitForSelector('#workspace:not([aria-busy])');
}

export async function showPage(page, title) {
  await page.click(`[role=tab]:text-is("${title}")`);
}
