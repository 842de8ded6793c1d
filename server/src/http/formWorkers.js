'use strict';
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { HttpError } = require('./form');

const SCRIPT = path.join(__dirname, 'saveFormWorker.js');

// Threads that decode and check upload bodies (readSaveForm), so the main thread spends an
// upload's time on the request, the session and the store. Each body goes to the thread with
// the fewest waiting; a thread that dies fails its waiting requests (500) and is replaced.
class FormWorkers {
  constructor(count, log) {
    this.log = log;
    this.nextId = 1;
    this.waiting = new Map();
    this.closing = false;
    this.threads = Array.from({ length: count }, () => this.spawn());
  }

  spawn() {
    const thread = { worker: new Worker(SCRIPT), load: 0 };
    thread.worker.on('message', (msg) => this.answer(thread, msg));
    thread.worker.on('error', (e) => this.log.error('uploads', `form worker failed: ${e.stack || e.message}`));
    thread.worker.on('exit', (code) => this.lost(thread, code));
    return thread;
  }

  // Resolves with readSaveForm's result; rejects with its HttpError.
  read(body, options) {
    let thread = this.threads[0];
    for (const t of this.threads) if (t.load < thread.load) thread = t;
    // The thread takes the bytes over; a buffer that shares its memory is copied first.
    const own = body.byteOffset === 0 && body.byteLength === body.buffer.byteLength ? body : Uint8Array.prototype.slice.call(body);
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, thread });
      thread.load++;
      thread.worker.postMessage({ id, body: own, options }, [own.buffer]);
    });
  }

  answer(thread, { id, result, refused, failed }) {
    const w = this.waiting.get(id);
    if (!w) return;
    this.waiting.delete(id);
    thread.load--;
    if (result) w.resolve(result);
    else if (refused) w.reject(new HttpError(refused.status, refused.message));
    else w.reject(new Error(`form worker: ${failed}`));
  }

  lost(thread, code) {
    for (const [id, w] of this.waiting) {
      if (w.thread !== thread) continue;
      this.waiting.delete(id);
      w.reject(new Error(`form worker stopped (exit code ${code}) while reading this request`));
    }
    const k = this.threads.indexOf(thread);
    if (this.closing || k < 0) return;
    this.log.error('uploads', `form worker stopped (exit code ${code}); starting another`);
    this.threads[k] = this.spawn();
  }

  async close() {
    this.closing = true;
    await Promise.all(this.threads.map((t) => t.worker.terminate()));
  }
}

module.exports = { FormWorkers };
