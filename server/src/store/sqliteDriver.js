'use strict';
const fs = require('node:fs');
const path = require('node:path');
const Database = require('better-sqlite3');

// better-sqlite3 is synchronous; a transaction spans awaits, so every other statement waits
// until the open transaction ends instead of slipping into it.
class SqliteDriver {
  constructor(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
    this.dialect = 'sqlite';
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('busy_timeout = 5000');
    this.db.pragma('foreign_keys = ON');
    this.statements = new Map();
    this.busy = null;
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

  isUniqueViolation(e) {
    return e && typeof e.code === 'string' && e.code.startsWith('SQLITE_CONSTRAINT');
  }

  async close() {
    while (this.busy) await this.busy;
    this.db.close();
  }
}

module.exports = { SqliteDriver };
