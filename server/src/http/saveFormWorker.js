'use strict';
// A reading thread of FormWorkers: decodes and checks upload bodies off the main thread. With
// a save writer (SQLite), each good save's text goes straight to it, under the request's id,
// so the text never crosses to the main thread. It also hashes the session token the main
// thread looks the session up by.
const { parentPort, workerData } = require('node:worker_threads');
const { readSaveForm, HttpError } = require('./saveForm');
const { tokenHashOf } = require('../sessions');

let writer = (workerData && workerData.writerPort) || null;

parentPort.on('message', (msg) => {
  if (msg.type === 'writer') {
    writer = msg.port;
    return;
  }
  try {
    const { body, options } = msg;
    const result = readSaveForm(Buffer.from(body.buffer, body.byteOffset, body.byteLength), options);
    if (writer && result.checked && result.checked.save) {
      writer.postMessage({ ticket: msg.id, text: result.fields[options.saveField] });
      result.fields[options.saveField] = '';
      result.kept = true;
      result.tokenHash = tokenHashOf(result.fields.sessionToken);
    }
    parentPort.postMessage({ id: msg.id, result });
  } catch (e) {
    if (e instanceof HttpError) parentPort.postMessage({ id: msg.id, refused: { status: e.status, message: e.message } });
    else parentPort.postMessage({ id: msg.id, failed: e.stack || String(e) });
  }
});
