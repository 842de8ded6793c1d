'use strict';
// The save writer of FormWorkers on SQLite: the one thread that stores uploads, on a
// connection of its own, so no two threads wait on each other for SQLite's write lock. The
// reading threads send it each good save's text; the main thread then says to store (once the
// session checks out) or to drop it. Stores told in one event-loop turn share a commit.
const { parentPort, workerData } = require('node:worker_threads');
const { SqliteDriver } = require('../store/sqliteDriver');
const { Store } = require('../store');

const TEXT_WAIT_MS = 5000;
const store = new Store(new SqliteDriver(workerData.sqliteFile, { synchronous: workerData.synchronous, checkpointThread: false, lockWait: 'block' }));
const texts = new Map(); // ticket -> save text, until stored or dropped
const awaited = new Map(); // ticket -> resolve, for a store told before its text arrived
const dropped = new Set(); // tickets dropped before their text arrived
const readers = new Set();

function arrived({ ticket, text }) {
  if (dropped.delete(ticket)) return;
  const resolve = awaited.get(ticket);
  if (resolve) resolve(text);
  else texts.set(ticket, text);
}

function textOf(ticket) {
  if (texts.has(ticket)) {
    const text = texts.get(ticket);
    texts.delete(ticket);
    return Promise.resolve(text);
  }
  // The reader posts the text before it answers the main thread, but on another channel.
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      awaited.delete(ticket);
      dropped.add(ticket);
      reject(new Error(`the text of upload ${ticket} never reached the save writer`));
    }, TEXT_WAIT_MS);
    awaited.set(ticket, (text) => {
      clearTimeout(timer);
      awaited.delete(ticket);
      resolve(text);
    });
  });
}

parentPort.on('message', async (msg) => {
  if (msg.type === 'reader') {
    readers.add(msg.port);
    msg.port.on('message', arrived);
    msg.port.on('close', () => readers.delete(msg.port));
  } else if (msg.type === 'drop') {
    if (!texts.delete(msg.ticket)) dropped.add(msg.ticket);
  } else if (msg.type === 'store') {
    try {
      const body = await textOf(msg.ticket);
      parentPort.postMessage({ id: msg.id, result: await store.putSaveWithin({ ...msg.save, body }, msg.limits, msg.session) });
    } catch (e) {
      parentPort.postMessage({ id: msg.id, failed: e.stack || String(e) });
    }
  } else if (msg.type === 'close') {
    await store.close();
    for (const port of readers) port.close();
    parentPort.close();
  }
});
