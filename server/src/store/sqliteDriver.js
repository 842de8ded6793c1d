'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const Database = require('better-sqlite3');

const CHECKPOINT_INTERVAL_MS = 1000;

// better-sqlite3 is synchronous; a transaction spans awaits, so every other statement waits
// until the open transaction ends instead of slipping into it.
//
// Writes queued with together() in one event-loop turn share one transaction and so one
// commit (one WAL sync under synchronous=FULL); each is answered only after that commit.
class SqliteDriver {
  // synchronous 'full': every commit syncs the log (survives a power loss). 'normal': commits
  // reach the operating system, not the disk (survive a killed process; a power loss may undo
  // the last second of them, never corrupting the store), and a thread of their own copies
  // the log into the database each second.
  constructor(file, { synchronous = 'full', onError = () => {} } = {}) {
    fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
    this.dialect = 'sqlite';
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.checkpointer = null;
    if (synchronous === 'normal') {
      this.db.pragma('synchronous = NORMAL');
      this.db.pragma('wal_autocheckpoint = 0');
      this.checkpointer = new Worker(path.join(__dirname, 'checkpointWorker.js'), { workerData: { file, intervalMs: CHECKPOINT_INTERVAL_MS } });
      this.checkpointer.on('message', (m) => onError(`checkpoint: ${m.error}`));
      this.checkpointer.on('error', (e) => onError(`checkpoint thread: ${e.message}`));
      // Without the thread the connection checkpoints for itself again, so the log cannot grow for ever.
      this.checkpointer.on('exit', () => {
        if (this.db.open && !this.closing) this.db.pragma('wal_autocheckpoint = 1000');
      });
      this.checkpointer.unref();
    } else {
      this.db.pragma('synchronous = FULL');
    }
    this.db.pragma('busy_timeout = 5000');
    this.db.pragma('foreign_keys = ON');
    this.statements = new Map();
    this.busy = null;
    this.queued = [];
    this.flushing = null;
  }

  stmt(sql) {
    let s = this.statements.get(sql);
    if (!s) {
      s = this.db.prepare(sql);
      this.statements.set(sql, s);
    }
    return s;
  }

  exec(sql, params, mode) {
    const s = this.stmt(sql);
    if (mode === 'run') return s.run(params);
    if (!s.reader) {
      s.run(params);
      return mode === 'get' ? undefined : [];
    }
    return mode === 'get' ? s.get(params) : s.all(params);
  }

  async query(sql, params = [], mode = 'all') {
    while (this.busy) await this.busy;
    return this.exec(sql, params, mode);
  }

  all(sql, params) { return this.query(sql, params, 'all'); }
  get(sql, params) { return this.query(sql, params, 'get'); }
  run(sql, params) { return this.query(sql, params, 'run'); }

  async execScript(sql) {
    while (this.busy) await this.busy;
    this.db.exec(sql);
  }

  async transaction(fn) {
    while (this.busy) await this.busy;
    let release;
    this.busy = new Promise((r) => { release = r; });
    const tx = {
      dialect: this.dialect,
      all: async (sql, params = []) => this.exec(sql, params, 'all'),
      get: async (sql, params = []) => this.exec(sql, params, 'get'),
      run: async (sql, params = []) => this.exec(sql, params, 'run'),
    };
    try {
      // IMMEDIATE takes the write lock at once, so two processes on one file serialise here.
      this.db.exec('BEGIN IMMEDIATE');
      try {
        const result = await fn(tx);
        this.db.exec('COMMIT');
        return result;
      } catch (e) {
        if (this.db.inTransaction) this.db.exec('ROLLBACK');
        throw e;
      }
    } finally {
      this.busy = null;
      release();
    }
  }

  // Runs work(tx) (synchronous: tx.get/all/run return their rows) in a transaction shared with
  // the other work queued in this event-loop turn. A throwing work is undone alone (its
  // savepoint) and rejects; the others still commit. Resolves with work's result once committed.
  together(work) {
    return new Promise((resolve, reject) => {
      this.queued.push({ work, resolve, reject });
      if (!this.flushing) this.flushing = new Promise((r) => setImmediate(r)).then(() => this.flushQueued());
    });
  }

  async flushQueued() {
    while (this.busy) await this.busy;
    const batch = this.queued;
    this.queued = [];
    this.flushing = null;
    const tx = {
      dialect: this.dialect,
      all: (sql, params = []) => this.exec(sql, params, 'all'),
      get: (sql, params = []) => this.exec(sql, params, 'get'),
      run: (sql, params = []) => this.exec(sql, params, 'run'),
    };
    const done = [];
    try {
      this.db.exec('BEGIN IMMEDIATE');
      for (const item of batch) {
        this.db.exec('SAVEPOINT one');
        try {
          const result = item.work(tx);
          this.db.exec('RELEASE one');
          done.push([item, result]);
        } catch (e) {
          this.db.exec('ROLLBACK TO one');
          this.db.exec('RELEASE one');
          item.reject(e);
        }
      }
      this.db.exec('COMMIT');
    } catch (e) {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
      for (const item of batch) item.reject(e);
      return;
    }
    for (const [item, result] of done) item.resolve(result);
  }

  isUniqueViolation(e) {
    return e && typeof e.code === 'string' && e.code.startsWith('SQLITE_CONSTRAINT');
  }

  async close() {
    while (this.busy || this.flushing) await (this.busy || this.flushing);
    this.closing = true;
    if (this.checkpointer) {
      const stopped = new Promise((r) => this.checkpointer.once('exit', r));
      // Held open until the thread has closed its connection (it is unref'd while it runs).
      this.checkpointer.ref();
      this.checkpointer.postMessage('close');
      await stopped;
    }
    this.db.close();
  }
}

module.exports = { SqliteDriver };
