'use strict';
// A worker thread of FormWorkers: reads upload bodies off the main thread.
const { parentPort } = require('node:worker_threads');
const { readSaveForm, HttpError } = require('./saveForm');

parentPort.on('message', ({ id, body, options }) => {
  try {
    const result = readSaveForm(Buffer.from(body.buffer, body.byteOffset, body.byteLength), options);
    parentPort.postMessage({ id, result });
  } catch (e) {
    if (e instanceof HttpError) parentPort.postMessage({ id, refused: { status: e.status, message: e.message } });
    else parentPort.postMessage({ id, failed: e.stack || String(e) });
  }
});
