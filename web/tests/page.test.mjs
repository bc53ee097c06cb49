// The page driven in headless Chromium as a user drives it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  cliAvailable, cliJson, cliReport, example, launchBrowser, loadFile, observationCell, openPage,
  serveSite, showPage, singleFile, tableRows, takeMessage, text, value,
} from './browser.mjs';

const exampleBytes = readFileSync(example);
const exampleRows = exampleBytes.toString('utf8').trim().split('\n').map((line) => line.split(':'));

let browser;
let server;
before(async () => {
  browser = await launchBrowser();
  server = await serveSite();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Types the 1928 observations cell by cell, as a user would.
async function typeExample(page) {
  await page.fill('#count', String(exampleRows.length));
  for (const [index, cells] of exampleRows.entries()) {
    for (const [offset, cell] of cells.entries()) {
      const input = observationCell(page, offset + 1, index + 1);
      await input.click();
      await input.pressSequentially(cell);
      await input.press('Tab');
    }
  }
}

// Whether the page shows what the command-line report prints for the same file.
async function assertSameAsReport(page) {
  const json = cliJson(example);
  const report = cliReport(example).split('\n');
  assert.deepEqual(await tableRows(page, 'observations'), json.observations);
  assert.deepEqual(await tableRows(page, 'calculation'), json.calculation);
  assert.deepEqual(await tableRows(page, 'fit'), json.fit);
  const captions = { a: '#a-caption', A: '#A-caption', b: '#b-caption', mean_error: '#mean-error-caption', r2: '#r2-caption' };
  for (const [name, selector] of Object.entries(captions)) assert.equal(await text(page, selector), json.captions[name]);
  assert.equal(await text(page, '#formula'), json.formula);
  const statistics = await tableRows(page, 'statistics');
  assert.ok(statistics.length > 20, 'the statistics page is filled');
  for (const [label, shown] of statistics) {
    assert.ok(report.some((line) => (shown ? line.startsWith(label) && line.trimEnd().endsWith(` ${shown}`)
      : line === label)), `the report has «${label}» ${shown}`);
  }
}

describe('the 1928 example', { skip: !cliAvailable() && 'the command-line program is not built' }, () => {
  const ways = [
    { name: 'loaded from its file', enter: (page) => loadFile(page, 'cobb-douglas-1928.txt', exampleBytes) },
    { name: 'typed cell by cell', enter: typeExample },
  ];
  for (const way of ways) {
    test(`${way.name} gives the command-line report's texts`, async () => {
      const page = await openPage(browser, server.url);
      await way.enter(page);
      await page.click('#compute');
      assert.equal(await takeMessage(page), '');
      await assertSameAsReport(page);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the single file opened from disk computes the same', async () => {
    const page = await openPage(browser, pathToFileURL(singleFile).href);
    await loadFile(page, 'cobb-douglas-1928.txt', exampleBytes);
    await page.keyboard.press('F9');
    await assertSameAsReport(page);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the forecast gives the report\'s forecast and interval', async () => {
    const page = await openPage(browser, server.url);
    await loadFile(page, 'cobb-douglas-1928.txt', exampleBytes);
    await page.click('#compute');
    await showPage(page, 'Прогнозирование');
    await page.fill('#forecast-count', '2');
    const planned = [['450', '170'], ['500', '180']];
    for (const [index, cells] of planned.entries()) {
      for (const [offset, cell] of cells.entries()) {
        await page.fill(`#forecast tr[data-row="${index + 1}"] td:nth-child(${offset + 2}) input`, cell);
      }
    }
    await page.click('#forecast-compute');
    assert.equal(await takeMessage(page), '');
    const report = cliReport(example, ...planned.flatMap((cells) => ['--forecast', cells.join(':')])).split('\n');
    const rows = await tableRows(page, 'forecast');
    const lines = report.slice(report.indexOf('Прогноз') + 2, report.indexOf('Прогноз') + 2 + planned.length);
    const words = (line) => line.trim().split(/\s+/).join(' ');
    assert.deepEqual(rows.map((cells) => words(cells.join(' '))), lines.map(words));
    await page.close();
  });
});

// The report's sections by heading: each table's rows as texts (a label's
// indentation as plain spaces), or the paragraph's lines, or the picture.
function reportSections(report) {
  return report.$$eval('h3', (headings) => Object.fromEntries(headings.map((heading) => {
    const next = heading.nextElementSibling;
    const cellText = (cell) => cell.textContent.replaceAll('\u00a0', ' ');
    if (next.tagName === 'TABLE') {
      return [heading.textContent, [...next.tBodies[0].rows].map((row) => [...row.cells].map(cellText))];
    }
    const image = next.querySelector('img');
    if (image) return [heading.textContent, { src: image.src.slice(0, 22), width: image.naturalWidth }];
    return [heading.textContent, next.innerText.split('\n')];
  })));
}

test('the printable report holds the command-line report\'s texts and both charts', {
  skip: !cliAvailable() && 'the command-line program is not built',
}, async () => {
  const page = await openPage(browser, server.url);
  // The report window asks to be printed; here it counts the requests instead.
  await page.context().addInitScript(() => {
    window.print = () => { window.printRequests = (window.printRequests || 0) + 1; };
  });
  await loadFile(page, 'cobb-douglas-1928.txt', exampleBytes);
  await page.click('#compute');
  await showPage(page, 'Прогнозирование');
  await page.fill('#forecast-count', '1');
  await page.fill('#forecast tr[data-row="1"] td:nth-child(2) input', '450');
  await page.fill('#forecast tr[data-row="1"] td:nth-child(3) input', '170');
  await page.click('#forecast-compute');
  const [report] = await Promise.all([page.waitForEvent('popup'), page.click('#report')]);
  await report.waitForLoadState();
  assert.equal(await report.evaluate(() => window.printRequests), 1);
  assert.equal(await report.title(), 'Отчёт');

  const json = cliJson(example);
  const lines = cliReport(example).split('\n');
  const sections = await reportSections(report);
  assert.deepEqual(Object.keys(sections), ['Наблюдения', 'Расчётная таблица', 'Результаты', 'Статистика',
    'Диагностика', 'Аппроксимация', 'Прогноз', 'График', 'Остатки']);
  assert.deepEqual(sections['Наблюдения'], json.observations);
  assert.deepEqual(sections['Расчётная таблица'], json.calculation);
  assert.deepEqual(sections['Аппроксимация'], json.fit);
  assert.deepEqual(sections['Прогноз'], await tableRows(page, 'forecast'));
  const { a, A, b, mean_error: meanError, r2 } = json.captions;
  assert.deepEqual(sections['Результаты'],
    [a, A, b, `Производственная функция Кобба-Дугласа: ${json.formula}`, meanError, r2]);
  for (const name of ['Статистика', 'Диагностика']) {
    assert.ok(sections[name].length > 10, `${name} is filled`);
    for (const [label, shown] of sections[name]) {
      assert.ok(lines.some((line) => (shown === undefined ? line === label
        : line.startsWith(label) && line.trimEnd().endsWith(` ${shown}`))), `the report has «${label}» ${shown}`);
    }
  }
  for (const name of ['График', 'Остатки']) {
    assert.equal(sections[name].src, 'data:image/png;base64,', name);
    assert.ok(sections[name].width > 0, `${name} is drawn`);
  }

  // Printed, the chart starts a page of its own after the tables.
  const pdf = (await report.pdf({ format: 'A4' })).toString('latin1');
  assert.ok(pdf.startsWith('%PDF'));
  assert.ok((pdf.match(/\/Type\s*\/Page\b/g) || []).length >= 2, 'more than one page');
  await page.close();
});

test('printing the page itself leaves out the commands and the tabs', async () => {
  const page = await openPage(browser, server.url);
  await page.emulateMedia({ media: 'print' });
  const cases = [
    { selector: 'header', printed: false },
    { selector: '.tabs', printed: false },
    { selector: '#observations', printed: true },
    { selector: '#results', printed: true },
  ];
  for (const each of cases) assert.equal(await page.isVisible(each.selector), each.printed, each.selector);
  await page.close();
});

describe('the observation table', () => {
  let page;
  before(async () => {
    page = await openPage(browser, server.url);
  });
  after(() => page.close());

  test('the count rule numbers the rows and refuses what is not a count', async () => {
    const cases = [
      { name: 'a count', type: '3', count: '3', years: ['1', '2', '3'], message: '' },
      { name: 'zero stands for one', type: '0', count: '1', years: ['1'], message: '' },
      { name: 'above the limit', type: '1000001', count: '1000001', years: ['1'], message: 'наблюдений' },
      { name: 'back to a count', type: '2', count: '2', years: ['1', '2'], message: '' },
    ];
    for (const each of cases) {
      await page.fill('#count', each.type);
      const message = await takeMessage(page);
      assert.equal(await value(page, '#count'), each.count, each.name);
      assert.deepEqual((await tableRows(page, 'observations')).map((row) => row[0]), each.years, each.name);
      if (each.message) assert.match(message, new RegExp(each.message), each.name);
      else assert.equal(message, '', each.name);
    }
    const arrows = [{ button: '#count-up', count: '3' }, { button: '#count-down', count: '2' }];
    for (const arrow of arrows) {
      await page.click(arrow.button);
      assert.equal(await value(page, '#count'), arrow.count, arrow.button);
      assert.equal((await tableRows(page, 'observations')).length, Number(arrow.count));
    }
  });

  test('typing passes digits and the comma only', async () => {
    const cases = [
      { typed: '12,5', shown: '12,5' },
      { typed: '1a2.5-', shown: '125' },
      { typed: 'x', shown: '' },
    ];
    for (const each of cases) {
      const input = observationCell(page, 1, 1);
      await input.fill('');
      await input.pressSequentially(each.typed);
      assert.equal(await input.inputValue(), each.shown, each.typed);
    }
  });

  test('a spreadsheet block pastes through the model, a bad one is refused whole', async () => {
    await page.click('#new');
    const paste = (column, row, data) => observationCell(page, column, row).evaluate((input, data) => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', data);
      input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
    }, data);
    await paste(1, 1, '1.5\t2\t3\r\n4\t5\t6\r\n');
    assert.equal(await takeMessage(page), '');
    assert.deepEqual(await tableRows(page, 'observations'), [['1', '1,5', '2', '3'], ['2', '4', '5', '6']]);
    await paste(2, 1, '7\tx\r\n');
    assert.match(await takeMessage(page), /x/);
    assert.deepEqual(await tableRows(page, 'observations'), [['1', '1,5', '2', '3'], ['2', '4', '5', '6']]);
  });

  test('undo brings back what «Новая» erased and redo erases it again', async () => {
    await loadFile(page, 'cobb-douglas-1928.txt', exampleBytes);
    const loaded = await tableRows(page, 'observations');
    await page.click('#new');
    assert.deepEqual(await tableRows(page, 'observations'), [['', '', '', '']]);
    await page.keyboard.press('Control+z');
    assert.deepEqual(await tableRows(page, 'observations'), loaded);
    await page.keyboard.press('Control+Shift+z');
    assert.deepEqual(await tableRows(page, 'observations'), [['', '', '', '']]);
  });

  test('a bad cell stops «Вычислить» with a message naming it', async () => {
    await loadFile(page, 'cobb-douglas-1928.txt', exampleBytes);
    const input = observationCell(page, 3, 2);
    await input.fill('');
    await input.pressSequentially('1,,5');
    await input.press('Tab');
    await page.click('#compute');
    const message = await takeMessage(page);
    assert.match(message, /'1,,5' is not a valid floating point value/);
    assert.match(message, /Строка 2, столбец «Труд \(L\)»/);
  });
});

describe('observation files', () => {
  const encodings = [
    { name: 'UTF-8 with LF', bytes: exampleBytes },
    { name: 'UTF-16 with its mark and CR LF',
      bytes: Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(exampleBytes.toString('utf8').replaceAll('\n', '\r\n'), 'utf16le')]) },
    { name: 'CR alone', bytes: Buffer.from(exampleBytes.toString('utf8').replaceAll('\n', '\r')) },
  ];

  test('every encoding and line end loads the same rows', async () => {
    const page = await openPage(browser, server.url);
    for (const encoding of encodings) {
      await loadFile(page, 'наблюдения.txt', encoding.bytes);
      assert.equal(await takeMessage(page), '', encoding.name);
      assert.deepEqual((await tableRows(page, 'observations')).map((row) => row.slice(1)), exampleRows, encoding.name);
    }
    await page.close();
  });

  test('a saved file loads back as it was saved, in UTF-8 with CR LF', async () => {
    const page = await openPage(browser, server.url);
    await loadFile(page, 'cobb-douglas-1928.txt', exampleBytes);
    await observationCell(page, 1, 1).fill('100,5');
    await observationCell(page, 1, 1).press('Tab');
    const shown = await tableRows(page, 'observations');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const saved = readFileSync(await download.path());
    const lines = shown.map((row) => row.slice(1).join(':'));
    assert.equal(saved.toString('utf8'), lines.map((line) => `${line}\r\n`).join(''));
    await page.click('#new');
    await loadFile(page, download.suggestedFilename(), saved);
    assert.deepEqual(await tableRows(page, 'observations'), shown);
    await page.close();
  });

  test('a long table draws the rows scrolled to, and a cell typed there is saved in its own line', async () => {
    const count = 600;
    const lines = Array.from({ length: count }, (_, index) => `${index + 1}:2:3`);
    const page = await openPage(browser, server.url);
    await loadFile(page, 'длинный.txt', Buffer.from(lines.join('\n')));
    const drawn = await tableRows(page, 'observations');
    assert.ok(drawn.length < count, 'only the rows near the top are drawn');
    assert.deepEqual(drawn[0], ['1', '1', '2', '3']);
    await page.$eval('#observations', (table) => { table.closest('.scroll').scrollTop = 1e6; });
    const input = observationCell(page, 3, count);
    await input.fill('7');
    await input.press('Enter');
    await page.$eval('#observations', (table) => { table.closest('.scroll').scrollTop = 0; });
    await page.waitForSelector('#observations tr[data-row="1"]');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const saved = readFileSync(await download.path(), 'utf8').split('\r\n');
    assert.equal(saved[count - 1], `${count}:2:7`);
    assert.equal(saved[count - 2], `${count - 1}:2:3`);
    await page.close();
  });

  test('a file with lines that are not numbers loads with a notice', async () => {
    const page = await openPage(browser, server.url);
    await loadFile(page, 'плохой.txt', Buffer.from('1:2:3\nабв:2:3\n'));
    assert.match(await takeMessage(page), /2/);
    assert.deepEqual(await tableRows(page, 'observations'), [['1', '1', '2', '3'], ['2', 'абв', '2', '3']]);
    await page.close();
  });
});
