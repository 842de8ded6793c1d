'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const Database = require('better-sqlite3');

const CHECKPOINT_INTERVAL_MS = 250;
const FALLBACK_CHECKPOINT_PAGES = 100000;
const LOCK_WAIT_MS = 5000;
const isBusy = (e) => e && (e.code === 'SQLITE_BUSY' || e.code === 'SQLITE_LOCKED');

// better-sqlite3 is synchronous; a transaction spans awaits, so every other statement waits
// until the open transaction ends instead of slipping into it.
//
// Writes queued with together() in one event-loop turn share one transaction and so one
// commit (one WAL sync under synchronous=FULL); each is answered only after that commit.
class SqliteDriver {
  // synchronous 'full': every commit syncs the log (survives a power loss). 'normal': commits
  // reach the operating system, not the disk (survive a killed process; a power loss may undo
  // those since the last checkpoint, never corrupting the store), and a thread of their own copies
  // the log into the database four times a second (a connection opened with checkpointThread
  // false leaves that to the thread of another connection to the file).
  //
  // lockWait 'async': a write that finds another connection (the save writer thread, another
  // process) holding the write lock retries on a timer, so the thread keeps serving meanwhile;
  // 'block': SQLite waits inside the call (for a thread that does nothing else).
  constructor(file, { synchronous = 'full', checkpointThread = true, lockWait = 'async', onError = () => {} } = {}) {
    fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
    this.dialect = 'sqlite';
    this.file = file;
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.checkpointer = null;
    if (synchronous === 'normal' && !checkpointThread) {
      this.db.pragma('synchronous = NORMAL');
      // The checkpoint thread of the main connection keeps the log short; this is the net for
      // when it is gone (a checkpoint syncs, which this connection would rather not wait for).
      this.db.pragma(`wal_autocheckpoint = ${FALLBACK_CHECKPOINT_PAGES}`);
    } else if (synchronous === 'normal') {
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
    this.lockWait = lockWait;
    this.db.pragma(`busy_timeout = ${lockWait === 'block' ? LOCK_WAIT_MS : 0}`);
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
    return this.unlocked(() => this.exec(sql, params, mode));
  }

  // Runs fn, again after a growing pause while another connection holds the write lock.
  async unlocked(fn) {
    let waited = 0;
    for (let pause = 1; ; pause = Math.min(pause * 2, 20)) {
      try {
        return fn();
      } catch (e) {
        if (!isBusy(e) || this.lockWait === 'block' || waited >= LOCK_WAIT_MS) throw e;
      }
      await new Promise((r) => setTimeout(r, pause));
      waited += pause;
    }
  }

  // Waits for this connection's open transaction, then begins one holding the write lock
  // (IMMEDIATE, so two connections on one file serialise here). Returns its release.
  async begin() {
    while (this.busy) await this.busy;
    let release;
    this.busy = new Promise((r) => { release = r; });
    const done = () => {
      this.busy = null;
      release();
    };
    try {
      await this.unlocked(() => this.db.exec('BEGIN IMMEDIATE'));
    } catch (e) {
      done();
      throw e;
    }
    return done;
  }

  all(sql, params) { return this.query(sql, params, 'all'); }
  get(sql, params) { return this.query(sql, params, 'get'); }
  run(sql, params) { return this.query(sql, params, 'run'); }

  async execScript(sql) {
    while (this.busy) await this.busy;
    this.db.exec(sql);
  }

  async transaction(fn) {
    const done = await this.begin();
    const tx = {
      dialect: this.dialect,
      all: async (sql, params = []) => this.exec(sql, params, 'all'),
      get: async (sql, params = []) => this.exec(sql, params, 'get'),
      run: async (sql, params = []) => this.exec(sql, params, 'run'),
    };
    try {
      const result = await fn(tx);
      this.db.exec('COMMIT');
      return result;
    } catch (e) {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
      throw e;
    } finally {
      done();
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
    const batch = this.queued;
    this.queued = [];
    this.flushing = null;
    let done;
    try {
      done = await this.begin();
    } catch (e) {
      for (const item of batch) item.reject(e);
      return;
    }
    const tx = {
      dialect: this.dialect,
      all: (sql, params = []) => this.exec(sql, params, 'all'),
      get: (sql, params = []) => this.exec(sql, params, 'get'),
      run: (sql, params = []) => this.exec(sql, params, 'run'),
    };
    const committed = [];
    try {
      for (const item of batch) {
        this.stmt('SAVEPOINT one').run();
        try {
          const result = item.work(tx);
          this.stmt('RELEASE one').run();
          committed.push([item, result]);
        } catch (e) {
          this.stmt('ROLLBACK TO one').run();
          this.stmt('RELEASE one').run();
          item.reject(e);
        }
      }
      this.db.exec('COMMIT');
    } catch (e) {
      if (this.db.inTransaction) this.db.exec('ROLLBACK');
      for (const item of batch) item.reject(e);
      return;
    } finally {
      done();
    }
    for (const [item, result] of committed) item.resolve(result);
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
