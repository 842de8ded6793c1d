'use strict';
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const { jsonErrorAt } = require('./jsonPosition');

const DATASET_NAME = /^[A-Za-z0-9_]{1,64}$/;
const MAX_DATASET_BYTES = 32 * 1024 * 1024;

// Checks one dataset file: a sound name, UTF-8 without a byte-order mark, and JSON that parses.
function checkDataset(file, bytes) {
  const base = path.basename(file);
  const name = base.replace(/\.json$/, '');
  if (!DATASET_NAME.test(name)) return { error: `${file}: a dataset name may hold only letters, digits and "_" (1-64 of them)` };
  if (bytes.length > MAX_DATASET_BYTES) return { error: `${file}: ${bytes.length} bytes is more than the ${MAX_DATASET_BYTES} a dataset may have` };
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return { error: `${file}: not valid UTF-8` };
  }
  if (text.startsWith('\uFEFF')) return { error: `${file}: starts with a byte-order mark; save it as UTF-8 without one` };
  try {
    JSON.parse(text);
  } catch (e) {
    const at = jsonErrorAt(text);
    const where = at ? `:${at}` : '';
    return { error: `${file}${where}: not valid JSON: ${e.message}` };
  }
  return { dataset: { name, body: text, sha256: crypto.createHash('sha256').update(bytes).digest('hex') } };
}

// Reads every *.json of the content folder; the folder decides which datasets exist.
function readContentFolder(dir) {
  let entries;
  try {
    entries = fs.readdirSync(dir, { withFileTypes: true });
  } catch (e) {
    return { datasets: [], errors: [`${dir}: cannot read the content folder: ${e.code || e.message}`] };
  }
  const datasets = [];
  const errors = [];
  for (const ent of entries.filter((e) => e.name.endsWith('.json')).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const file = path.join(dir, ent.name);
    if (!ent.isFile()) {
      errors.push(`${file}: not a regular file`);
      continue;
    }
    const r = checkDataset(file, fs.readFileSync(file));
    if (r.error) errors.push(r.error);
    else datasets.push(r.dataset);
  }
  if (!errors.length && !datasets.length) errors.push(`${dir}: holds no *.json datasets`);
  return { datasets, errors };
}

// What a publish would change, comparing the folder with the latest stored copies.
function planPublish(latest, datasets) {
  const stored = new Map(latest.map((d) => [d.name, d]));
  const inFolder = new Set(datasets.map((d) => d.name));
  const added = [];
  const changed = [];
  const removed = [];
  for (const d of datasets) {
    const s = stored.get(d.name);
    if (!s || s.removed) added.push(d);
    else if (s.sha256 !== d.sha256) changed.push(d);
  }
  for (const s of latest) {
    if (!s.removed && !inFolder.has(s.name)) removed.push({ name: s.name, sha256: null, body: null });
  }
  return { added, changed, removed, all: [...added, ...changed, ...removed] };
}

// Seeds the store with the folder as the base version when it has no content yet.
async function seedContentIfEmpty(store, contentDir, clock, log) {
  if (await store.isContentSeeded()) return;
  const { datasets, errors } = readContentFolder(contentDir);
  if (errors.length) {
    for (const e of errors) log.error('content', e);
    log.error('content', 'content not seeded; the host serves no datasets until a publish succeeds');
    return;
  }
  if (await store.seedContent(datasets, clock.nowMs())) {
    log.info('content', `seeded ${datasets.length} datasets from ${contentDir} as content version ${await store.contentVersion()}`);
  }
}

async function publish(store, contentDir, clock, { dryRun = false } = {}) {
  const { datasets, errors } = readContentFolder(contentDir);
  if (errors.length) return { ok: false, errors };
  if (!(await store.isContentSeeded())) {
    // Without a base version to compare with, the folder as it is becomes the base.
    if (dryRun) return { ok: true, seeded: true, version: await store.contentVersion(), plan: planPublish([], []) };
    await store.seedContent(datasets, clock.nowMs());
    return { ok: true, seeded: true, version: await store.contentVersion(), plan: planPublish([], []) };
  }
  const from = await store.contentVersion();
  const plan = planPublish(await store.latestDatasets(), datasets);
  if (!plan.all.length || dryRun) return { ok: true, version: from, plan, unchanged: !plan.all.length };
  const version = await store.publishContent(plan.all, from, clock.nowMs());
  return { ok: true, version, plan };
}

module.exports = { readContentFolder, checkDataset, planPublish, publish, seedContentIfEmpty, DATASET_NAME };
