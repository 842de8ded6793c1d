'use strict';
const pg = require('pg');

// Statements are written with "?" placeholders; PostgreSQL wants $1, $2, ...
function numbered(sql) {
  let n = 0;
  return sql.replace(/\?/g, () => `$${++n}`);
}

// Statements that read or write rows are prepared once per connection under a name of their
// own: PostgreSQL then skips parsing and planning on every later run (about 0.4 ms of its CPU
// per upload). Only the store's own fixed texts reach here (values are always parameters);
// past PREPARED_MAX distinct texts the rest run unnamed rather than fill every connection.
const PREPARED_MAX = 256;
const PREPARABLE = /^\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\b/i;
const statements = new Map();
function statement(sql, values) {
  let s = statements.get(sql);
  if (!s) {
    const text = numbered(sql);
    s = PREPARABLE.test(sql) && statements.size < PREPARED_MAX ? { name: `tamarind_${statements.size + 1}`, text } : { text };
    if (statements.size < PREPARED_MAX) statements.set(sql, s);
  }
  return { ...s, values };
}

const INT8 = 20;
const types = {
  getTypeParser(oid, format) {
    if (oid === INT8) return (v) => (v === null ? null : Number(v));
    return pg.types.getTypeParser(oid, format);
  },
};

class PgDriver {
  constructor(url, { max = 10 } = {}) {
    this.dialect = 'pg';
    this.pool = new pg.Pool({ connectionString: url, max, types });
    // An idle client that loses its connection must not take the process down.
    this.pool.on('error', () => {});
  }

  static wrap(client) {
    const q = async (sql, params = []) => (await client.query(statement(sql, params)));
    return {
      dialect: 'pg',
      all: async (sql, params) => (await q(sql, params)).rows,
      get: async (sql, params) => (await q(sql, params)).rows[0],
      run: async (sql, params) => {
        const r = await q(sql, params);
        return { changes: r.rowCount, rows: r.rows };
      },
    };
  }

  async all(sql, params = []) { return (await this.pool.query(statement(sql, params))).rows; }
  async get(sql, params = []) { return (await this.pool.query(statement(sql, params))).rows[0]; }
  async run(sql, params = []) {
    const r = await this.pool.query(statement(sql, params));
    return { changes: r.rowCount, rows: r.rows };
  }

  async execScript(sql) {
    await this.pool.query(sql);
  }

  async transaction(fn) {
    const client = await this.pool.connect();
    try {
      await client.query('BEGIN');
      try {
        const result = await fn(PgDriver.wrap(client));
        await client.query('COMMIT');
        return result;
      } catch (e) {
        await client.query('ROLLBACK').catch(() => {});
        throw e;
      }
    } finally {
      client.release();
    }
  }

  isUniqueViolation(e) {
    return e && e.code === '23505';
  }

  async close() {
    await this.pool.end();
  }
}

module.exports = { PgDriver, numbered };
