'use strict';
const path = require('node:path');
const { schema, upgrades, laterIndexes, SCHEMA_VERSION } = require('./schema');

// The content version the game's built-in datasets count as.
const BASE_CONTENT_VERSION = 20;

class ConflictError extends Error {}

const SESSION = 'SELECT profile_id, device_id FROM sessions WHERE token_hash = ? AND expires_at > ?';
const PUT_SAVE = `INSERT INTO saves (profile_id, save_index, endless, body, play_time, device_id, updated_at, previous_body, body_bytes, previous_bytes)
  VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, 0)
  ON CONFLICT (profile_id, save_index, endless) DO UPDATE SET
    previous_body = saves.body, previous_bytes = saves.body_bytes, body = excluded.body, body_bytes = excluded.body_bytes,
    play_time = excluded.play_time, device_id = excluded.device_id, updated_at = excluded.updated_at`;
const putSaveParams = ({ profileId, saveIndex, endless, body, bytes = Buffer.byteLength(body), playTime, deviceId, now }) => (
  [profileId, saveIndex, endless ? 1 : 0, body, playTime, deviceId, now, bytes]);

// Whether a save of `bytes` would take a profile past its limits, from the counts of what it
// holds (n, total, here, dropped); the slot's old save becomes its previous copy, its old
// previous copy goes. { refused: 'count' | 'bytes', ... } or null.
function refusal(row, bytes, { maxSaves, maxBytes }) {
  const count = Number(row.n);
  if (Number(row.here) === 0 && count >= maxSaves) return { refused: 'count', count };
  const total = Number(row.total || 0) - Number(row.dropped || 0) + bytes;
  if (total > maxBytes) return { refused: 'bytes', bytes: total };
  return null;
}

// Everything the server keeps, behind one interface; SQLite or PostgreSQL underneath.
// All statements are parameterised.
class Store {
  constructor(driver) {
    this.driver = driver;
    this.dialect = driver.dialect;
  }

  async migrate() {
    await this.driver.transaction(async (tx) => {
      // Several processes may start against one PostgreSQL at once.
      if (tx.dialect === 'pg') await tx.get('SELECT pg_advisory_xact_lock(847001)');
      // Statements end with ";" and the comments hold none.
      for (const stmt of schema(tx.dialect).split(';').map((s) => s.trim()).filter(Boolean)) {
        await tx.run(stmt);
      }
      const row = await tx.get('SELECT value FROM meta WHERE key = ?', ['schema_version']);
      const found = row ? Number(row.value) : SCHEMA_VERSION;
      if (found > SCHEMA_VERSION) throw new Error(`store schema ${row.value} is newer than this server (${SCHEMA_VERSION})`);
      const steps = upgrades(tx.dialect);
      for (let v = found; v < SCHEMA_VERSION; v++) {
        for (const stmt of steps[v]) await tx.run(stmt);
      }
      for (const stmt of laterIndexes()) await tx.run(stmt);
      if (tx.dialect === 'pg') await this.compressSavesWithLz4(tx);
      if (!row) await tx.run('INSERT INTO meta (key, value) VALUES (?, ?)', ['schema_version', String(SCHEMA_VERSION)]);
      else if (found < SCHEMA_VERSION) await tx.run('UPDATE meta SET value = ? WHERE key = ?', [String(SCHEMA_VERSION), 'schema_version']);
    });
  }

  // PostgreSQL compresses the large save texts it stores with pglz unless told otherwise; lz4
  // takes about half its time per upload. Only new texts are written with it; all read back alike.
  async compressSavesWithLz4(tx) {
    const lz4 = await tx.get(`SELECT 1 AS ok FROM pg_settings WHERE name = 'default_toast_compression' AND 'lz4' = ANY(enumvals)`);
    if (!lz4) return;
    const columns = await tx.all(
      `SELECT attname FROM pg_attribute
        WHERE attrelid = 'saves'::regclass AND attname IN ('body', 'previous_body') AND attcompression <> 'l'`,
    );
    for (const { attname } of columns) await tx.run(`ALTER TABLE saves ALTER COLUMN ${attname} SET COMPRESSION lz4`);
  }

  close() {
    return this.driver.close();
  }

  // ---- content ----

  async contentVersion() {
    const row = await this.driver.get('SELECT value FROM meta WHERE key = ?', ['content_version']);
    return row ? Number(row.value) : BASE_CONTENT_VERSION;
  }

  async isContentSeeded() {
    return Boolean(await this.driver.get('SELECT value FROM meta WHERE key = ?', ['content_version']));
  }

  // The latest row of each dataset ever published (removals included).
  async latestDatasets(tx = this.driver) {
    const rows = await tx.all(
      `SELECT d.name, d.version, d.sha256, d.body IS NULL AS removed
         FROM dataset_versions d
         JOIN (SELECT name, MAX(version) AS v FROM dataset_versions GROUP BY name) m
           ON d.name = m.name AND d.version = m.v
        ORDER BY d.name`,
    );
    return rows.map((r) => ({ name: r.name, version: Number(r.version), sha256: r.sha256, removed: Boolean(r.removed) }));
  }

  // The content version and the datasets changed since `since`, read in one statement so a
  // publish running meanwhile can never pair an old list with a new version.
  async datasetsChangedSince(since) {
    const rows = await this.driver.all(
      `SELECT d.name, d.version, d.body IS NULL AS removed
         FROM dataset_versions d
         JOIN (SELECT name, MAX(version) AS v FROM dataset_versions GROUP BY name) m
           ON d.name = m.name AND d.version = m.v
        ORDER BY d.name`,
    );
    let version = BASE_CONTENT_VERSION;
    const names = [];
    for (const r of rows) {
      version = Math.max(version, Number(r.version));
      if (Number(r.version) > since && !r.removed) names.push(r.name);
    }
    return { version, datasets: names };
  }

  async datasetBody(name) {
    const row = await this.driver.get(
      'SELECT body FROM dataset_versions WHERE name = ? ORDER BY version DESC LIMIT 1',
      [name],
    );
    return row && row.body !== null ? row.body : null;
  }

  // Records the content the game ships with as the base version, once.
  async seedContent(datasets, now) {
    return this.driver.transaction(async (tx) => {
      if (tx.dialect === 'pg') await tx.get('SELECT pg_advisory_xact_lock(847002)');
      if (await tx.get('SELECT value FROM meta WHERE key = ?', ['content_version'])) return false;
      for (const d of datasets) {
        await tx.run(
          'INSERT INTO dataset_versions (name, version, sha256, body, published_at) VALUES (?, ?, ?, ?, ?)',
          [d.name, BASE_CONTENT_VERSION, d.sha256, d.body, now],
        );
      }
      await tx.run('INSERT INTO meta (key, value) VALUES (?, ?)', ['content_version', String(BASE_CONTENT_VERSION)]);
      return true;
    });
  }

  // changes: [{name, sha256, body}] with body null for a removal. Fails if someone else
  // published since `fromVersion` was read.
  async publishContent(changes, fromVersion, now) {
    return this.driver.transaction(async (tx) => {
      if (tx.dialect === 'pg') await tx.get('SELECT pg_advisory_xact_lock(847002)');
      const row = await tx.get('SELECT value FROM meta WHERE key = ?', ['content_version']);
      const current = row ? Number(row.value) : BASE_CONTENT_VERSION;
      if (current !== fromVersion) throw new ConflictError(`content version moved from ${fromVersion} to ${current} meanwhile; run publish again`);
      const next = current + 1;
      for (const c of changes) {
        await tx.run(
          'INSERT INTO dataset_versions (name, version, sha256, body, published_at) VALUES (?, ?, ?, ?, ?)',
          [c.name, next, c.sha256, c.body, now],
        );
      }
      if (row) await tx.run('UPDATE meta SET value = ? WHERE key = ?', [String(next), 'content_version']);
      else await tx.run('INSERT INTO meta (key, value) VALUES (?, ?)', ['content_version', String(next)]);
      return next;
    });
  }

  // ---- profiles ----

  async profileView(id, tx = this.driver) {
    const p = await tx.get('SELECT id, name FROM profiles WHERE id = ?', [id]);
    if (!p) return null;
    const devices = await tx.all('SELECT device_id FROM profile_devices WHERE profile_id = ? ORDER BY first_seen, device_id', [id]);
    return { id: p.id, name: p.name, deviceIds: devices.map((d) => d.device_id) };
  }

  // Finds the profile of a verified identity, creating it when new, and links the device.
  async profileForIdentity(args) {
    try {
      return await this.profileForIdentityOnce(args);
    } catch (e) {
      // Two first logins of one identity at once: the loser finds the winner's profile.
      if (!this.driver.isUniqueViolation(e)) throw e;
      return this.profileForIdentityOnce(args);
    }
  }

  async profileForIdentityOnce({ provider, subject, email, deviceId, newId, now }) {
    return this.driver.transaction(async (tx) => {
      let link = await tx.get('SELECT profile_id FROM identities WHERE provider = ? AND subject = ?', [provider, subject]);
      let created = false;
      if (!link) {
        await tx.run(
          'INSERT INTO profiles (id, name, name_key, email, created_at, updated_at) VALUES (?, ?, NULL, ?, ?, ?)',
          [newId, '', email || '', now, now],
        );
        await tx.run(
          'INSERT INTO identities (provider, subject, profile_id, created_at) VALUES (?, ?, ?, ?)',
          [provider, subject, newId, now],
        );
        link = { profile_id: newId };
        created = true;
      } else if (email) {
        await tx.run('UPDATE profiles SET email = ?, updated_at = ? WHERE id = ?', [email, now, link.profile_id]);
      }
      await tx.run(
        `INSERT INTO profile_devices (profile_id, device_id, first_seen, last_seen) VALUES (?, ?, ?, ?)
         ON CONFLICT (profile_id, device_id) DO UPDATE SET last_seen = excluded.last_seen`,
        [link.profile_id, deviceId, now, now],
      );
      return { profile: await this.profileView(link.profile_id, tx), created };
    });
  }

  // 'ok' or 'exist'. nameKey is the folded form that must be unique.
  async setProfileName(id, name, nameKey, now) {
    const other = await this.driver.get('SELECT id FROM profiles WHERE name_key = ? AND id <> ?', [nameKey, id]);
    if (other) return 'exist';
    try {
      await this.driver.run('UPDATE profiles SET name = ?, name_key = ?, updated_at = ? WHERE id = ?', [name, nameKey, now, id]);
    } catch (e) {
      if (this.driver.isUniqueViolation(e)) return 'exist';
      throw e;
    }
    return 'ok';
  }

  async profilesOfDevice(deviceId) {
    const rows = await this.driver.all(
      'SELECT profile_id FROM profile_devices WHERE device_id = ? ORDER BY last_seen DESC, profile_id',
      [deviceId],
    );
    return rows.map((r) => r.profile_id);
  }

  // ---- sessions ----

  // A new session for a profile on a device replaces the earlier ones of that pair.
  async createSession({ tokenHash, profileId, deviceId, now, expiresAt }) {
    await this.driver.transaction(async (tx) => {
      await tx.run('DELETE FROM sessions WHERE (profile_id = ? AND device_id = ?) OR expires_at <= ?', [profileId, deviceId, now]);
      await tx.run(
        'INSERT INTO sessions (token_hash, profile_id, device_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?)',
        [tokenHash, profileId, deviceId, now, expiresAt],
      );
    });
  }

  async session(tokenHash, now) {
    const row = await this.driver.get(SESSION, [tokenHash, now]);
    return row ? { profileId: row.profile_id, deviceId: row.device_id } : null;
  }

  // ---- saves ----

  async putSave(save, tx = this.driver) {
    await tx.run(PUT_SAVE, putSaveParams(save));
  }

  // Stores an upload unless it would take the profile past its limits: a new slot past
  // maxSaves, or more than maxBytes of saves and previous copies (the slot's old save becomes
  // its previous copy, its old previous copy goes). Returns { refused: 'count' | 'bytes' | null }.
  // Given a session key { tokenHash, now }, it also finds that session and stores only when it
  // was issued for this profile and device; the answer then holds it as `session` (or null)
  // and refused is 'session' otherwise.
  async putSaveWithin(save, limits, session = null) {
    if (this.dialect === 'pg') return this.putSaveWithinOneStatement(save, limits, session);
    // Uploads arriving together share one commit; each checks the limits after the ones before it.
    return this.driver.together((tx) => {
      let found = {};
      if (session) {
        const s = tx.get(SESSION, [session.tokenHash, session.now]);
        found = { session: s ? { profileId: s.profile_id, deviceId: s.device_id } : null };
        if (!s || s.profile_id !== save.profileId || s.device_id !== save.deviceId) return { ...found, refused: 'session' };
      }
      const e = save.endless ? 1 : 0;
      const row = tx.get(
        `SELECT COUNT(*) AS n, SUM(body_bytes + previous_bytes) AS total,
                SUM(CASE WHEN save_index = ? AND endless = ? THEN 1 ELSE 0 END) AS here,
                SUM(CASE WHEN save_index = ? AND endless = ? THEN previous_bytes ELSE 0 END) AS dropped
           FROM saves WHERE profile_id = ?`,
        [save.saveIndex, e, save.saveIndex, e, save.profileId],
      );
      const refused = refusal(row, save.bytes, limits);
      if (refused) return { ...found, ...refused };
      tx.run(PUT_SAVE, putSaveParams(save));
      return { ...found, refused: null };
    });
  }

  // PostgreSQL: the check and the write in one statement, one round trip instead of five. Two
  // uploads of one profile at the same moment may both pass, going past a limit by one save.
  // Given { tokenHash, now }, the statement also finds that session and writes only when it
  // was issued for this profile and device; the answer then holds it as `session` (or null).
  async putSaveWithinOneStatement({ profileId, saveIndex, endless, body, bytes, playTime, deviceId, now }, { maxSaves, maxBytes }, session = null) {
    const e = endless ? 1 : 0;
    const sess = session ? 'sess AS (SELECT profile_id, device_id FROM sessions WHERE token_hash = ? AND expires_at > ?),' : '';
    const owned = session ? 'AND EXISTS (SELECT 1 FROM sess WHERE sess.profile_id = ? AND sess.device_id = ?)' : '';
    const row = await this.driver.get(
      `WITH ${sess} held AS (
         SELECT COUNT(*) AS n, COALESCE(SUM(body_bytes + previous_bytes), 0) AS total,
                COALESCE(SUM(CASE WHEN save_index = ? AND endless = ? THEN 1 ELSE 0 END), 0) AS here,
                COALESCE(SUM(CASE WHEN save_index = ? AND endless = ? THEN previous_bytes ELSE 0 END), 0) AS dropped
           FROM saves WHERE profile_id = ?),
       stored AS (
         INSERT INTO saves (profile_id, save_index, endless, body, play_time, device_id, updated_at, previous_body, body_bytes, previous_bytes)
         SELECT ?, ?, ?, ?, ?, ?, ?, NULL, ?, 0 FROM held
          WHERE (held.here > 0 OR held.n < ?) AND held.total - held.dropped + ? <= ? ${owned}
         ON CONFLICT (profile_id, save_index, endless) DO UPDATE SET
           previous_body = saves.body, previous_bytes = saves.body_bytes, body = excluded.body, body_bytes = excluded.body_bytes,
           play_time = excluded.play_time, device_id = excluded.device_id, updated_at = excluded.updated_at
         RETURNING 1)
       SELECT n, total, here, dropped, (SELECT COUNT(*) FROM stored) AS done
              ${session ? ', (SELECT profile_id FROM sess) AS session_profile, (SELECT device_id FROM sess) AS session_device' : ''}
         FROM held`,
      [
        ...(session ? [session.tokenHash, session.now] : []),
        saveIndex, e, saveIndex, e, profileId, profileId, saveIndex, e, body, playTime, deviceId, now, bytes, maxSaves, bytes, maxBytes,
        ...(session ? [profileId, deviceId] : []),
      ],
    );
    const found = session && row.session_profile ? { session: { profileId: row.session_profile, deviceId: row.session_device } } : {};
    if (session && !(found.session && found.session.profileId === profileId && found.session.deviceId === deviceId)) {
      return { session: found.session || null, refused: 'session' };
    }
    if (Number(row.done) > 0) return { ...found, refused: null };
    return { ...found, ...(refusal(row, bytes, { maxSaves, maxBytes }) || { refused: 'bytes', bytes: Number(row.total) - Number(row.dropped) + bytes }) };
  }

  // Whether putSaveWithin can check the session in the same round trip (putSaveForSession).
  get storesWithSession() {
    return this.dialect === 'pg';
  }

  // PostgreSQL: putSaveWithin and the session lookup in one statement; refused 'session' (and
  // nothing written) when the session is not this profile's and device's.
  putSaveForSession(save, limits, session) {
    return this.putSaveWithinOneStatement(save, limits, session);
  }

  async slotTimes(profileId) {
    const rows = await this.driver.all(
      'SELECT save_index, endless, play_time FROM saves WHERE profile_id = ? ORDER BY save_index, endless',
      [profileId],
    );
    return rows.map((r) => ({ saveIndex: Number(r.save_index), endless: Number(r.endless) === 1, time: Number(r.play_time) }));
  }

  async slot(profileId, saveIndex) {
    const rows = await this.driver.all('SELECT endless, body FROM saves WHERE profile_id = ? AND save_index = ?', [profileId, saveIndex]);
    const out = { normal: null, endless: null };
    for (const r of rows) out[Number(r.endless) === 1 ? 'endless' : 'normal'] = r.body;
    return out;
  }

  async saveBody(profileId, saveIndex, endless) {
    const row = await this.driver.get(
      'SELECT body FROM saves WHERE profile_id = ? AND save_index = ? AND endless = ?',
      [profileId, saveIndex, endless ? 1 : 0],
    );
    return row ? row.body : null;
  }

  // ---- pushes ----

  // Places the save in the profile's slot and queues it for the device; an older pending
  // push of the same slot is superseded.
  async addPush({ profileId, deviceId, saveIndex, endless, body, playTime, now }) {
    return this.driver.transaction(async (tx) => {
      await tx.run(
        `UPDATE pushes SET state = 'superseded', closed_at = ?
          WHERE profile_id = ? AND device_id = ? AND save_index = ? AND endless = ? AND state = 'pending'`,
        [now, profileId, deviceId, saveIndex, endless ? 1 : 0],
      );
      await this.putSave({ profileId, saveIndex, endless, body, playTime, deviceId: `push:${deviceId}`, now }, tx);
      const row = await tx.get(
        `INSERT INTO pushes (profile_id, device_id, save_index, endless, body, state, created_at)
         VALUES (?, ?, ?, ?, ?, 'pending', ?) RETURNING id`,
        [profileId, deviceId, saveIndex, endless ? 1 : 0, body, now],
      );
      return Number(row.id);
    });
  }

  async oldestPendingPush(profileId, deviceId) {
    const row = await this.driver.get(
      `SELECT id, save_index, endless, body FROM pushes
        WHERE profile_id = ? AND device_id = ? AND state = 'pending' ORDER BY id LIMIT 1`,
      [profileId, deviceId],
    );
    return row ? { id: Number(row.id), saveIndex: Number(row.save_index), endless: Number(row.endless) === 1, body: row.body } : null;
  }

  async pendingPushSlots(profileId, deviceId) {
    const rows = await this.driver.all(
      `SELECT DISTINCT save_index FROM pushes WHERE profile_id = ? AND device_id = ? AND state = 'pending'`,
      [profileId, deviceId],
    );
    return new Set(rows.map((r) => Number(r.save_index)));
  }

  async closePush(id, state, now) {
    const r = await this.driver.run(
      `UPDATE pushes SET state = ?, closed_at = ? WHERE id = ? AND state = 'pending'`,
      [state, now, id],
    );
    return r.changes > 0;
  }

  async deliverSlotPushes(profileId, deviceId, saveIndex, now) {
    const r = await this.driver.run(
      `UPDATE pushes SET state = 'delivered', closed_at = ?
        WHERE profile_id = ? AND device_id = ? AND save_index = ? AND state = 'pending'`,
      [now, profileId, deviceId, saveIndex],
    );
    return r.changes;
  }

  async listPushes({ deviceId = null, all = false } = {}) {
    const where = [];
    const params = [];
    if (deviceId) { where.push('device_id = ?'); params.push(deviceId); }
    if (!all) where.push(`state = 'pending'`);
    const rows = await this.driver.all(
      `SELECT id, profile_id, device_id, save_index, endless, state, created_at, closed_at FROM pushes
       ${where.length ? `WHERE ${where.join(' AND ')}` : ''} ORDER BY id`,
      params,
    );
    return rows.map((r) => ({
      id: Number(r.id), profileId: r.profile_id, deviceId: r.device_id, saveIndex: Number(r.save_index),
      endless: Number(r.endless) === 1, state: r.state, createdAt: Number(r.created_at), closedAt: r.closed_at === null ? null : Number(r.closed_at),
    }));
  }
}

async function openStore(settings, log = { error() {} }) {
  let driver;
  if (settings.databaseUrl) {
    const { PgDriver } = require('./pgDriver');
    driver = new PgDriver(settings.databaseUrl);
  } else {
    const { SqliteDriver } = require('./sqliteDriver');
    driver = new SqliteDriver(path.join(settings.dataDir, 'tamarind.sqlite'), { synchronous: settings.sqliteSynchronous, onError: (m) => log.error('store', m) });
  }
  const store = new Store(driver);
  try {
    await store.migrate();
  } catch (e) {
    await store.close().catch(() => {});
    throw e;
  }
  return store;
}

module.exports = { Store, openStore, ConflictError, BASE_CONTENT_VERSION };
