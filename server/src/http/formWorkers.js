'use strict';
const path = require('node:path');
const { Worker, MessageChannel } = require('node:worker_threads');
const { HttpError } = require('./form');
const { readSaveForm } = require('./saveForm');

const READER = path.join(__dirname, 'saveFormWorker.js');
const WRITER = path.join(__dirname, 'saveWriterWorker.js');
const CLOSE_WAIT_MS = 5000;
// Threads that die this many times in a row before answering anything are not started again.
const FAILED_STARTS = 3;

// Threads that decode and check upload bodies (readSaveForm), so the main thread spends an
// upload's time on the request and the session. Given the SQLite file, one more thread stores
// the saves: the readers hand it each good save's text and the main thread tells it to store
// (store) or forget (drop) it by ticket. Given a PostgreSQL URL, each reader keeps the saves it
// read and stores them itself; the readers share `databaseConnections` connections (at least
// one each), so more threads do not mean more connections to the database. Each body goes
// to the reader with the fewest waiting; a thread that dies fails its waiting requests (500)
// and is replaced. Threads that cannot start at all are given up, and the main thread reads
// and stores uploads itself.
class FormWorkers {
  constructor(count, log, { sqliteFile = '', synchronous = 'full', databaseUrl = '', databaseConnections = 10 } = {}) {
    this.log = log;
    this.nextId = 1;
    this.waiting = new Map();
    this.closing = false;
    this.failedStarts = 0;
    this.writerData = sqliteFile ? { sqliteFile, synchronous } : null;
    this.readerData = databaseUrl && !sqliteFile ? { databaseUrl, databaseConnections: Math.max(1, Math.ceil(databaseConnections / count)) } : {};
    this.writer = this.writerData ? this.spawn(WRITER, { workerData: this.writerData }) : null;
    this.threads = Array.from({ length: count }, () => this.spawnReader());
  }

  spawn(script, options) {
    const thread = { worker: new Worker(script, options), load: 0, answered: false };
    thread.worker.on('message', (msg) => this.answer(thread, msg));
    thread.worker.on('error', (e) => this.log.error('uploads', `${path.basename(script)} failed: ${e.stack || e.message}`));
    thread.worker.on('exit', (code) => this.lost(thread, code));
    return thread;
  }

  // A channel from a reader to the writer; its other end is handed to the writer.
  writerPort() {
    if (!this.writer) return null;
    const { port1, port2 } = new MessageChannel();
    this.writer.worker.postMessage({ type: 'reader', port: port2 }, [port2]);
    return port1;
  }

  spawnReader() {
    const writerPort = this.writerPort();
    return this.spawn(READER, writerPort ? { workerData: { writerPort }, transferList: [writerPort] } : { workerData: this.readerData });
  }

  alive(thread) {
    return Boolean(thread) && (thread === this.writer || this.threads.includes(thread));
  }

  ask(thread, msg, transfer, id = this.nextId++) {
    return new Promise((resolve, reject) => {
      if (!this.alive(thread)) {
        reject(new Error('the upload thread for this request has stopped'));
        return;
      }
      this.waiting.set(id, { resolve, reject, thread });
      thread.load++;
      thread.worker.postMessage({ ...msg, id }, transfer);
    });
  }

  // Resolves with readSaveForm's result, plus `ticket` when the writer holds the save (its
  // field is then empty) and then `tokenHash`, the hash of the form's session token (or null
  // when it is malformed); rejects with its HttpError.
  async read(body, options) {
    if (this.threads.length === 0) return readSaveForm(body, options);
    let thread = this.threads[0];
    for (const t of this.threads) if (t.load < thread.load) thread = t;
    // The thread takes the bytes over; a buffer that shares its memory is copied first.
    const own = body.byteOffset === 0 && body.byteLength === body.buffer.byteLength ? body : Uint8Array.prototype.slice.call(body);
    const id = this.nextId++;
    const result = await this.ask(thread, { type: 'read', body: own, options }, [own.buffer], id);
    // The save writer holds the text on SQLite, the reader itself on PostgreSQL.
    if (result.kept) result.ticket = { id, holder: this.writer || thread };
    return result;
  }

  // Stores a held save (Store.putSaveWithin; save without its body) on the holder's own
  // connection, which also checks the session (Sessions.lookupKey) in the same transaction.
  store(ticket, save, limits, session) {
    return this.ask(this.alive(ticket.holder) ? ticket.holder : null, { type: 'store', ticket: ticket.id, save, limits, session });
  }

  drop(ticket) {
    if (this.alive(ticket.holder)) ticket.holder.worker.postMessage({ type: 'drop', ticket: ticket.id });
  }

  answer(thread, { id, result, refused, failed }) {
    const w = this.waiting.get(id);
    if (!w) return;
    this.waiting.delete(id);
    thread.load--;
    thread.answered = true;
    this.failedStarts = 0;
    if (result) w.resolve(result);
    else if (refused) w.reject(new HttpError(refused.status, refused.message));
    else w.reject(new Error(`upload thread: ${failed}`));
  }

  lost(thread, code) {
    for (const [id, w] of this.waiting) {
      if (w.thread !== thread) continue;
      this.waiting.delete(id);
      w.reject(new Error(`upload thread stopped (exit code ${code}) during this request`));
    }
    if (this.closing) return;
    if (!thread.answered && ++this.failedStarts >= FAILED_STARTS) {
      this.log.error('uploads', `upload thread stopped (exit code ${code}) ${this.failedStarts} times without answering; uploads are read and stored on the main thread`);
      this.threads = this.threads.filter((t) => t !== thread);
      if (thread === this.writer) {
        this.writer = null;
        for (const reader of this.threads) reader.worker.postMessage({ type: 'writer', port: null });
      }
      return;
    }
    this.log.error('uploads', `upload thread stopped (exit code ${code}); starting another`);
    if (thread === this.writer) {
      // The saves it held are gone with it (their requests fail); the readers get a new channel.
      this.writer = this.spawn(WRITER, { workerData: this.writerData });
      for (const reader of this.threads) {
        const port = this.writerPort();
        reader.worker.postMessage({ type: 'writer', port }, [port]);
      }
      return;
    }
    const k = this.threads.indexOf(thread);
    if (k >= 0) this.threads[k] = this.spawnReader();
  }

  // The readers stop first; the writer closes its connection once what it was told is committed.
  async close() {
    this.closing = true;
    const stop = async ({ worker }, graceful) => {
      const exited = new Promise((r) => worker.once('exit', r));
      if (graceful) worker.postMessage({ type: 'close' });
      else worker.terminate();
      const late = setTimeout(() => worker.terminate(), CLOSE_WAIT_MS);
      await exited;
      clearTimeout(late);
    };
    // Readers that store (PostgreSQL) finish what they were told first.
    await Promise.all(this.threads.map((t) => stop(t, Boolean(this.readerData.databaseUrl))));
    if (this.writer) await stop(this.writer, true);
  }
}

module.exports = { FormWorkers };
