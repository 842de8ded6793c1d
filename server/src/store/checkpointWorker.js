'use strict';
// Copies the SQLite write-ahead log into the database file every interval, on a thread of its
// own, so the syncs this takes never hold up the main thread's requests.
const { parentPort, workerData } = require('node:worker_threads');
const Database = require('better-sqlite3');

const db = new Database(workerData.file);
db.pragma('busy_timeout = 5000');
const tick = () => {
  try {
    // PASSIVE: copies what no reader still needs and never waits for the writer.
    db.pragma('wal_checkpoint(PASSIVE)');
  } catch (e) {
    parentPort.postMessage({ error: e.message });
  }
};
const timer = setInterval(tick, workerData.intervalMs);
parentPort.on('message', (msg) => {
  if (msg !== 'close') return;
  clearInterval(timer);
  tick();
  db.close();
  parentPort.close();
});
