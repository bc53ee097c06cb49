// Puts the page together from web/, the WebAssembly build and the npm
// packages: a folder for a web server, and one HTML file with everything
// inlined that opens from disk.
// node web/assemble.mjs BUILD NODE_MODULES SITE SINGLE_FILE
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [build, nodeModules, site, singleFile] = process.argv.slice(2);
const web = dirname(fileURLToPath(import.meta.url));
const methodPage = join(web, '..', 'resources', 'method.html');

const sources = {
  'index.html': join(web, 'index.html'),
  'page.css': join(web, 'page.css'),
  'page.js': join(web, 'page.js'),
  'method.html': methodPage,
  'uPlot.min.css': join(nodeModules, 'uplot', 'dist', 'uPlot.min.css'),
  'uPlot.iife.min.js': join(nodeModules, 'uplot', 'dist', 'uPlot.iife.min.js'),
  'cobb-douglas.js': join(build, 'cobb-douglas.js'),
  'cobb-douglas.wasm': join(build, 'cobb-douglas.wasm'),
};
mkdirSync(site, { recursive: true });
for (const [name, source] of Object.entries(sources)) copyFileSync(source, join(site, name));

// The single file: the WebAssembly-inlined script instead of the folder's,
// each script and style sheet in place, the page on the method in a template.
const text = (path) => readFileSync(path, 'utf8');
const scripts = { ...sources, 'cobb-douglas.js': join(build, 'cobb-douglas-single.js') };
const inlineScript = (code) => `<script>${code.replaceAll('</script', '<\\/script')}</script>`;
let html = text(sources['index.html']);
html = html.replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, name) => `<style>${text(scripts[name])}</style>`);
html = html.replace(/<script src="([^"]+)"><\/script>/g, (_, name) => inlineScript(text(scripts[name])));
html = html.replace('</body>', `<template id="method-page">${text(methodPage)}</template>\n</body>`);
writeFileSync(singleFile, html);
