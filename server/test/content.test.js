'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { storeKinds, startServer, cli, get } = require('./helpers');

const datasets = async (base, d) => {
  const r = await get(base, `datasets?d=${d}`);
  assert.equal(r.status, 200, r.text);
  assert.match(r.type, /application\/json/);
  return JSON.parse(r.text);
};
const dataText = async (base, name) => {
  const r = await get(base, `data/${name}`);
  assert.equal(r.status, 200, r.text);
  assert.match(r.text, /^[A-Za-z0-9+/]*={0,2}$/, 'standard base64');
  return Buffer.from(r.text, 'base64').toString('utf8');
};

for (const kind of storeKinds()) {
  describe(`content host (${kind})`, () => {
    let srv;
    const write = (name, text) => fs.writeFileSync(path.join(srv.settings.contentDir, `${name}.json`), text);
    const publish = async () => {
      const r = await cli(srv.settings, ['publish']);
      assert.equal(r.code, 0, r.stderr);
      return r.stdout;
    };

    before(async () => { srv = await startServer({ kind }); });
    after(() => srv.close());

    it('serves the folder as the built-in version 20 before any publish', async () => {
      assert.deepEqual(await datasets(srv.url, 20), { datasets: [], version: 20 });
      assert.deepEqual(await datasets(srv.url, 0), { datasets: ['books', 'config', 'notices'], version: 20 });
      assert.equal(await dataText(srv.url, 'notices'), '[{"id": "noNetwork", "text": "網絡連線失敗"}]');
    });

    it('lists exactly the datasets changed since each client version over three publishes', async () => {
      write('notices', '[{"id": "noNetwork", "text": "沒有網絡"}]');
      assert.match(await publish(), /changed: notices\npublished content version 21/);
      write('books', '[{"id": "1"}]');
      write('config', '{"host": "http://127.0.0.1:8470/", "connectionTimeout": "7"}');
      assert.match(await publish(), /published content version 22/);
      write('notices', '[{"id": "noNetwork", "text": "網絡中斷"}]');
      write('tasks', '[]');
      assert.match(await publish(), /added: tasks\nchanged: notices\npublished content version 23/);

      const table = [
        [0, ['books', 'config', 'notices', 'tasks']],
        [19, ['books', 'config', 'notices', 'tasks']],
        [20, ['books', 'config', 'notices', 'tasks']],
        [21, ['books', 'config', 'notices', 'tasks']],
        [22, ['notices', 'tasks']],
        [23, []],
        [99, []],
      ];
      for (const [d, names] of table) {
        assert.deepEqual(await datasets(srv.url, d), { datasets: names, version: 23 }, `client at version ${d}`);
      }
      assert.equal(await dataText(srv.url, 'notices'), '[{"id": "noNetwork", "text": "網絡中斷"}]');
      assert.equal(await dataText(srv.url, 'config'), '{"host": "http://127.0.0.1:8470/", "connectionTimeout": "7"}');
    });

    it('keeps the version when nothing changed', async () => {
      assert.match(await publish(), /nothing changed; content version stays 23/);
      assert.equal((await datasets(srv.url, 20)).version, 23);
    });

    it('refuses a publish with a broken dataset and keeps serving the last good one', async () => {
      const cases = [
        ['notices', '[{"id": "x",\n  "text": }]', /notices\.json:2:11: not valid JSON/],
        ['notices', Buffer.from([0x5b, 0xff, 0x5d]), /notices\.json: not valid UTF-8/],
        ['notices', '\uFEFF[]', /notices\.json: starts with a byte-order mark/],
        ['bad-name', '[]', /bad-name\.json: a dataset name may hold only/],
      ];
      for (const [name, text, message] of cases) {
        write(name, text);
        const r = await cli(srv.settings, ['publish']);
        assert.equal(r.code, 1, `${name}: ${r.stdout}`);
        assert.match(r.stderr, message);
        assert.match(r.stderr, /nothing was changed/);
        if (name === 'notices') write(name, '[{"id": "noNetwork", "text": "網絡中斷"}]');
        else fs.unlinkSync(path.join(srv.settings.contentDir, `${name}.json`));
      }
      assert.equal((await datasets(srv.url, 20)).version, 23);
      assert.equal(await dataText(srv.url, 'notices'), '[{"id": "noNetwork", "text": "網絡中斷"}]');
    });

    it('stops listing and serving a dataset removed from the folder', async () => {
      fs.unlinkSync(path.join(srv.settings.contentDir, 'tasks.json'));
      assert.match(await publish(), /removed: tasks\npublished content version 24/);
      assert.deepEqual(await datasets(srv.url, 20), { datasets: ['books', 'config', 'notices'], version: 24 });
      assert.equal((await get(srv.url, 'data/tasks')).status, 404);
      // Publishing again changes nothing: the removal is not recorded a second time.
      assert.match(await publish(), /nothing changed; content version stays 24/);
      assert.equal((await datasets(srv.url, 20)).version, 24);
    });

    it('shows each dataset version with status', async () => {
      const r = await cli(srv.settings, ['status']);
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, /^content version 24\nbooks\t22\nconfig\t22\nnotices\t23\ntasks\t24\t\(removed\)\n$/);
    });

    it('answers unknown names and bad versions with errors', async () => {
      const table = [
        ['data/nope', 404],
        ['data/config.json', 404],
        ['data/..%2Fconfig', 404],
        ['data/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd', 404],
        ['data/', 404],
        ['datasets', 400],
        ['datasets?d=', 400],
        ['datasets?d=abc', 400],
        ['datasets?d=-1', 400],
        ['datasets?d=1.5', 400],
        ['datasets?d=20&d=21', 400],
      ];
      for (const [p, status] of table) {
        const r = await get(srv.url, p);
        assert.equal(r.status, status, p);
        assert.ok(JSON.parse(r.text).error, `${p} gives a reason`);
      }
    });
  });
}
