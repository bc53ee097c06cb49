// The page's wiring: every control calls the estimator (the C++ model
// compiled to WebAssembly) and shows what it returns. Nothing here reads,
// writes or checks a number: rules and figures are the model's.
'use strict';

const byId = (id) => document.getElementById(id);

// Observation columns Y, K and L, and the forecast table's K and L, are typed into.
const kObservationInputs = [1, 2, 3];
const kForecastInputs = [1, 2];
// The year column may be overwritten with calendar years.
const kObservationEditable = [0, 1, 2, 3];

function showMessage(text) {
  if (!text) return;
  byId('message-text').textContent = text;
  const dialog = byId('message');
  if (!dialog.open) dialog.showModal();
}

// Long tables draw only the rows near the visible ones, between two
// spacer rows that stand for the others: thousands of rows stay quick.
const kRowHeight = 22;
const kRowsDrawn = 120;

// Makes `table` show `rows` (the header row first); cells of
// `editableColumns` are inputs whose changes go to onEdit(column, row, text).
function showRows(table, rows, editableColumns, onEdit) {
  if (!table.tHead) {
    table.createTHead().insertRow();
    table.createTBody();
    table.closest('.scroll')?.addEventListener('scroll', () => drawRows(table, true), { passive: true });
    table.addEventListener('change', (event) => {
      const input = event.target;
      table.onEdit(Number(input.dataset.column), Number(input.closest('tr').dataset.row), input.value);
    });
  }
  Object.assign(table, { rowsShown: rows, editableColumns, onEdit });
  const header = table.tHead.rows[0];
  rows[0].forEach((text, column) => {
    const cell = header.cells[column] || header.appendChild(document.createElement('th'));
    cell.textContent = text;
  });
  drawRows(table);
}

function spacer(body, height) {
  const row = body.insertRow();
  row.className = 'spacer';
  row.insertCell().style.height = `${height}px`;
  return row;
}

// Scrolling redraws only when other rows come into sight; a cell being
// typed into is then left first, so that its text goes to its own row.
function drawRows(table, scrolled = false) {
  const rows = table.rowsShown;
  const count = rows.length - 1;
  const scroller = table.closest('.scroll');
  const visible = scroller ? Math.floor(scroller.scrollTop / kRowHeight) : 0;
  const first = Math.max(0, Math.min(count - kRowsDrawn, visible - kRowsDrawn / 4));
  if (scrolled && first === table.firstDrawn) return;
  if (scrolled && table.contains(document.activeElement)) document.activeElement.blur();
  table.firstDrawn = first;
  const last = Math.min(count, first + kRowsDrawn);
  const body = table.tBodies[0];
  if (!body.rows.length) spacer(body, 0);
  body.rows[0].cells[0].style.height = `${first * kRowHeight}px`;
  const drawn = last - first;
  while (body.rows.length > drawn + 2) body.lastElementChild.previousElementSibling.remove();
  while (body.rows.length < drawn + 2) {
    if (body.rows.length === 1) spacer(body, 0);
    else body.insertBefore(document.createElement('tr'), body.lastElementChild);
  }
  body.lastElementChild.cells[0].style.height = `${(count - last) * kRowHeight}px`;
  for (let index = 0; index < drawn; ++index) {
    const number = first + index + 1;
    const row = body.rows[index + 1];
    row.dataset.row = number;
    rows[number].forEach((text, column) => {
      let cell = row.cells[column];
      if (!cell) {
        cell = row.insertCell();
        if (table.editableColumns.includes(column)) {
          const input = cell.appendChild(document.createElement('input'));
          input.dataset.column = column;
        }
      }
      const input = cell.firstElementChild;
      if (input) {
        input.setAttribute('aria-label', `${rows[0][column].trim()}, строка ${number}`);
        if (input.value !== text) input.value = text;
      } else if (cell.textContent !== text) {
        cell.textContent = text;
      }
    });
  }
}

// Lets through only what the model's digit filter passes.
function filterTyping(event) {
  if (!event.data || !event.inputType.startsWith('insert')) return;
  for (const character of event.data) {
    if (!Module.Estimator.accepts(character.codePointAt(0))) {
      event.preventDefault();
      return;
    }
  }
}

const charts = {};

function showChart(id, chart, names, colours) {
  const x = chart.labels.map((_, index) => index);
  const data = [x, ...chart.series];
  const holder = byId(id);
  const width = Math.max(300, holder.clientWidth || 600);
  if (charts[id]) charts[id].destroy();
  charts[id] = new uPlot({
    width,
    height: 300,
    scales: { x: { time: false }, y: { range: [chart.minimum, chart.maximum] } },
    axes: [
      { values: (_, ticks) => ticks.map((tick) => chart.labels[tick] ?? '') },
      { splits: () => chart.ticks },
    ],
    series: [{ label: 'Год', value: (_, index) => chart.labels[index] ?? '' },
      ...names.map((label, index) => ({ label, stroke: colours[index], width: 2, points: { show: true } }))],
  }, data, holder);
}

let estimator;
let Module;

function showWorkbook() {
  const view = estimator.view();
  byId('count').value = view.countText;
  showRows(byId('observations'), view.observations, kObservationEditable, (column, row, text) => {
    estimator.typeCell(column, row, text);
    showWorkbook();
  });
  showRows(byId('calculation'), view.calculation, [], null);
  showRows(byId('fit'), view.fit, [], null);
  const captions = { 'a-caption': 'aCaption', 'A-caption': 'ACaption', 'b-caption': 'bCaption',
    'mean-error-caption': 'meanErrorCaption', 'r2-caption': 'r2Caption' };
  for (const [id, name] of Object.entries(captions)) byId(id).textContent = view[name];
  byId('formula').textContent = view.formula;
  showRows(byId('statistics'), [['Показатель', 'Значение'],
    ...view.statisticsLabels.map((label, index) => [label, view.statisticsValues[index]])], [], null);
  showChart('fit-chart', view.fitChart, ['Производство', 'ПФ (Кобба-Дугласа)'], ['#c00', '#00c']);
  showChart('residual-chart', view.residualChart, ['Остатки', ''], ['#080', '#888']);
  byId('undo').disabled = !view.canUndo;
  byId('redo').disabled = !view.canRedo;
}

function showForecast() {
  const view = estimator.forecastView();
  byId('forecast-count').value = view.countText;
  showRows(byId('forecast'), view.rows, kForecastInputs, (column, row, text) => {
    estimator.typeForecastCell(column, row, text);
  });
}

// Runs a command that returns the message a user reads, then shows the workbook.
function run(command) {
  return () => {
    const message = command();
    showWorkbook();
    showMessage(message);
  };
}

function wire() {
  for (const id of ['count', 'forecast-count']) byId(id).addEventListener('beforeinput', filterTyping);
  for (const id of ['observations', 'forecast']) byId(id).addEventListener('beforeinput', filterTyping);
  byId('count').addEventListener('input', run(() => estimator.setCountText(byId('count').value)));
  byId('count-up').addEventListener('click', run(() => estimator.stepCount(1)));
  byId('count-down').addEventListener('click', run(() => estimator.stepCount(-1)));
  byId('new').addEventListener('click', run(() => estimator.newCommand()));
  byId('clear').addEventListener('click', run(() => estimator.clearCommand()));
  byId('compute').addEventListener('click', run(() => estimator.compute()));
  byId('undo').addEventListener('click', run(() => estimator.undo()));
  byId('redo').addEventListener('click', run(() => estimator.redo()));
  byId('observations').addEventListener('paste', (event) => {
    const input = event.target.closest('input');
    if (!input) return;
    event.preventDefault();
    const text = event.clipboardData.getData('text/plain');
    run(() => estimator.pasteBlock(Number(input.dataset.column), Number(input.closest('tr').dataset.row), text))();
  });
  byId('open').addEventListener('click', () => byId('open-file').click());
  byId('open-file').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    const workspace = byId('workspace');
    workspace.setAttribute('aria-busy', 'true');
    const bytes = new Uint8Array(await file.arrayBuffer());
    run(() => estimator.loadFile(file.name, bytes))();
    workspace.removeAttribute('aria-busy');
  });
  byId('save').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([estimator.fileBytes()], { type: 'text/plain' }));
    link.download = 'наблюдения.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  });
  byId('report').addEventListener('click', () => {
    const picture = (id) => charts[id].ctx.canvas.toDataURL('image/png');
    const html = estimator.reportHtml(picture('fit-chart'), picture('residual-chart'));
    const report = window.open('', '_blank');
    if (!report) return;
    report.document.write(`<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8"><title>Отчёт</title></head><body>${html}</body></html>`);
    report.document.close();
    report.focus();
    report.print();
  });
  byId('forecast-count').addEventListener('input', () => {
    showMessage(estimator.setForecastCountText(byId('forecast-count').value));
    showForecast();
  });
  byId('forecast-compute').addEventListener('click', () => {
    const message = estimator.computeForecast();
    showForecast();
    showMessage(message);
  });
  byId('forecast-clear').addEventListener('click', () => {
    estimator.clearForecast();
    showForecast();
  });
  for (const tab of document.querySelectorAll('[role=tab]')) {
    tab.addEventListener('click', () => {
      for (const other of document.querySelectorAll('[role=tab]')) {
        other.setAttribute('aria-selected', String(other === tab));
        byId(other.dataset.page).hidden = other !== tab;
      }
      showWorkbook();
    });
  }
  document.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    if (event.key === 'F9') {
      event.preventDefault();
      byId('compute').click();
    } else if (event.ctrlKey && (key === 'z' || key === 'я')) {
      // A cell's own undo would take back its typing only, out of step with the model's history.
      event.preventDefault();
      document.activeElement.blur?.();
      byId(event.shiftKey ? 'redo' : 'undo').click();
    }
  });
  const method = byId('method-page');
  if (method) {
    byId('method-link').href = URL.createObjectURL(new Blob([method.innerHTML], { type: 'text/html' }));
  }
}

createEstimator().then((module) => {
  Module = module;
  estimator = new Module.Estimator();
  wire();
  byId('loading').hidden = true;
  byId('workspace').hidden = false;
  showWorkbook();
  showForecast();
  document.body.dataset.ready = 'true';
});
