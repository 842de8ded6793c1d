'use strict';
// A reading thread of FormWorkers: decodes and checks upload bodies off the main thread, and
// hashes the session token the store looks the session up by. A good save's text never
// crosses to the main thread: on SQLite it goes straight to the save writer, under the
// request's id; on PostgreSQL this thread keeps it and stores it itself, on connections of its
// own, when the main thread says so (or forgets it).
const { parentPort, workerData } = require('node:worker_threads');
const { readSaveForm, HttpError } = require('./saveForm');
const { tokenHashOf } = require('../sessions');

let writer = (workerData && workerData.writerPort) || null;
const database = workerData && workerData.databaseUrl ? openDatabase(workerData) : null;
const kept = new Map(); // request id -> save text, until stored or dropped (PostgreSQL)
const storing = new Set(); // stores under way, waited for before closing

function openDatabase({ databaseUrl, databaseConnections }) {
  const { PgDriver } = require('../store/pgDriver');
  const { Store } = require('../store');
  return new Store(new PgDriver(databaseUrl, { max: databaseConnections }));
}

function read(msg) {
  const { body, options } = msg;
  const result = readSaveForm(Buffer.from(body.buffer, body.byteOffset, body.byteLength), options);
  if ((writer || database) && result.checked && result.checked.save) {
    const text = result.fields[options.saveField];
    if (database) kept.set(msg.id, text);
    else writer.postMessage({ ticket: msg.id, text });
    result.fields[options.saveField] = '';
    result.kept = true;
    result.tokenHash = tokenHashOf(result.fields.sessionToken);
  }
  return result;
}

// Store.putSaveForSession with the kept text: the session, the limits and the write in one statement.
async function store({ id, ticket, save, limits, session }) {
  const body = kept.get(ticket);
  kept.delete(ticket);
  try {
    if (body === undefined) throw new Error(`upload ${ticket} is not held by this thread`);
    parentPort.postMessage({ id, result: await database.putSaveForSession({ ...save, body }, limits, session) });
  } catch (e) {
    parentPort.postMessage({ id, failed: e.stack || String(e) });
  }
}

parentPort.on('message', async (msg) => {
  if (msg.type === 'writer') {
    writer = msg.port;
    return;
  }
  if (msg.type === 'drop') {
    kept.delete(msg.ticket);
    return;
  }
  if (msg.type === 'store') {
    const done = store(msg);
    storing.add(done);
    await done;
    storing.delete(done);
    return;
  }
  if (msg.type === 'close') {
    // What the main thread was told is stored; then the connections close.
    await Promise.all(storing);
    if (database) await database.close().catch(() => {});
    parentPort.close();
    return;
  }
  try {
    parentPort.postMessage({ id: msg.id, result: read(msg) });
  } catch (e) {
    if (e instanceof HttpError) parentPort.postMessage({ id: msg.id, refused: { status: e.status, message: e.message } });
    else parentPort.postMessage({ id: msg.id, failed: e.stack || String(e) });
  }
});
