'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { storeKinds, tempDir, freshDatabase } = require('./helpers');
const { openStore } = require('../src/store');

for (const kind of storeKinds()) {
  describe(`store upgrades (${kind})`, () => {
    it('gives the saves of a store made before save sizes were kept their sizes', async () => {
      const settings = { dataDir: tempDir(), databaseUrl: kind === 'postgresql' ? await freshDatabase() : '' };
      let store = await openStore(settings);
      await store.driver.run('INSERT INTO profiles (id, name, email, created_at, updated_at) VALUES (?, ?, ?, ?, ?)', ['p1', '', '', 0, 0]);
      const save = { profileId: 'p1', deviceId: 'd', saveIndex: 0, endless: false, playTime: 0, now: 0 };
      await store.putSave({ ...save, body: '{"saveIndex":"0","name":"陽光"}' });
      await store.putSave({ ...save, body: '{"saveIndex":"0"}' });
      // The store as the older server left it.
      await store.driver.run('DROP INDEX saves_slots');
      await store.driver.run('ALTER TABLE saves DROP COLUMN body_bytes');
      await store.driver.run('ALTER TABLE saves DROP COLUMN previous_bytes');
      await store.driver.run('UPDATE meta SET value = ? WHERE key = ?', ['1', 'schema_version']);
      await store.close();

      store = await openStore(settings);
      try {
        const row = await store.driver.get('SELECT body_bytes, previous_bytes FROM saves');
        assert.deepEqual([Number(row.body_bytes), Number(row.previous_bytes)], [17, 33]);
        assert.equal((await store.driver.get('SELECT value FROM meta WHERE key = ?', ['schema_version'])).value, '2');
        assert.equal(await store.saveBody('p1', 0, false), '{"saveIndex":"0"}');
      } finally {
        await store.close();
      }
    });
  });
}

describe('store on PostgreSQL', { skip: storeKinds().includes('postgresql') ? false : 'needs TAMARIND_TEST_DATABASE_URL' }, () => {
  it('compresses save texts with lz4, also in a store made before', async () => {
    const settings = { databaseUrl: await freshDatabase() };
    let store = await openStore(settings);
    const compression = async () => (await store.driver.all(
      `SELECT attname, attcompression FROM pg_attribute WHERE attrelid = 'saves'::regclass AND attname IN ('body', 'previous_body') ORDER BY attname`,
    )).map((r) => `${r.attname}=${r.attcompression}`);
    try {
      assert.deepEqual(await compression(), ['body=l', 'previous_body=l']);
      await store.driver.run('ALTER TABLE saves ALTER COLUMN body SET COMPRESSION pglz');
    } finally {
      await store.close();
    }
    store = await openStore(settings);
    try {
      assert.deepEqual(await compression(), ['body=l', 'previous_body=l']);
    } finally {
      await store.close();
    }
  });
});
