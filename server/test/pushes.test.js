'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { storeKinds, startServer, cli, post, login, tempDir } = require('./helpers');

for (const kind of storeKinds()) {
  describe(`pushes (${kind})`, () => {
    let srv;
    let mia1;
    let mia2;
    let nico;
    const dir = tempDir();
    const saveFile = (name, record) => {
      const file = path.join(dir, name);
      fs.writeFileSync(file, JSON.stringify(record));
      return file;
    };
    const push = (...args) => cli(srv.settings, ['push', ...args]);
    const pushes = (who) => post(srv.url, 'pushes', { device_id: who.deviceId, sessionToken: who.sessionToken });
    const slots = async (who) => (await post(srv.url, 'playerList', { profile_id: who.profileId, sessionToken: who.sessionToken })).json;

    before(async () => {
      srv = await startServer({ kind });
      mia1 = await login(srv.url, 'mia', 'device-m1');
      mia2 = await login(srv.url, 'mia', 'device-m2');
      const r = await post(srv.url, 'players', { device_id: 'device-m1', profile_id: mia1.profileId, json: '{"saveIndex":"0","time":"10"}', sessionToken: mia1.sessionToken });
      assert.equal(r.status, 200);
    });
    after(() => srv.close());

    it('answers an empty body while nothing waits', async () => {
      const r = await pushes(mia1);
      assert.equal(r.status, 200);
      assert.equal(r.text, '');
    });

    it('delivers a pushed save once through "pushes", to the named device only', async () => {
      const text = JSON.stringify({ saveIndex: '0', time: '99', name: '推送' });
      const file = path.join(dir, 'exact.json');
      fs.writeFileSync(file, text);
      const r = await push('--device', 'device-m1', '--file', file);
      assert.equal(r.code, 0, r.stderr);
      assert.match(r.stdout, /^push \d+ pending: slot 0 of profile [0-9a-f]{24} for device device-m1\n$/);

      assert.deepEqual(await slots(mia1), [{ saveIndex: 0, time: 99, timeEndless: 0, push: true }]);
      assert.deepEqual(await slots(mia2), [{ saveIndex: 0, time: 99, timeEndless: 0, push: false }]);
      assert.equal((await pushes(mia2)).text, '');
      const got = await pushes(mia1);
      assert.deepEqual(got.json, { json: text });
      assert.equal((await pushes(mia1)).text, '');
      assert.equal((await slots(mia1))[0].push, false);
    });

    it('counts a download of the slot with "player" as delivery', async () => {
      const file = saveFile('endless.json', { saveIndex: '0', endless: 'True', time: '5' });
      assert.equal((await push('--device', 'device-m1', '--file', file)).code, 0);
      assert.equal((await slots(mia1))[0].push, true);
      const r = await post(srv.url, 'player', { profile_id: mia1.profileId, save_index: '0', sessionToken: mia1.sessionToken });
      assert.deepEqual(r.json.jsonEndless, { saveIndex: '0', endless: 'True', time: '5' });
      assert.equal((await slots(mia1))[0].push, false);
      assert.equal((await pushes(mia1)).text, '');
    });

    it('keeps only the newest pending push of a slot and can cancel one', async () => {
      const older = saveFile('older.json', { saveIndex: '2', time: '1' });
      const newer = saveFile('newer.json', { saveIndex: '2', time: '2' });
      const other = saveFile('other.json', { saveIndex: '4', time: '3' });
      for (const f of [older, newer, other]) assert.equal((await push('--device', 'device-m2', '--file', f)).code, 0);
      const listed = await cli(srv.settings, ['pushes', '--device', 'device-m2', '--all']);
      assert.match(listed.stdout, /superseded\tdevice device-m2\tprofile \w+\tslot 2/);
      const pending = (await cli(srv.settings, ['pushes', '--device', 'device-m2'])).stdout.trim().split('\n');
      assert.equal(pending.length, 2);
      const cancelId = pending[1].split('\t')[0];
      assert.equal((await cli(srv.settings, ['push-cancel', cancelId])).code, 0);
      assert.equal((await cli(srv.settings, ['push-cancel', cancelId])).code, 1);
      assert.deepEqual(JSON.parse((await pushes(mia2)).json.json), { saveIndex: '2', time: '2' });
      assert.equal((await pushes(mia2)).text, '');
    });

    it("never hands a device's push to another profile's session on that device", async () => {
      const file = saveFile('private.json', { saveIndex: '1', time: '8' });
      assert.equal((await push('--device', 'device-m1', '--file', file, '--profile', mia1.profileId)).code, 0);
      nico = await login(srv.url, 'nico', 'device-m1');
      assert.equal((await pushes(nico)).text, '');
      assert.deepEqual(await slots(nico), []);
      assert.equal(JSON.parse((await pushes(mia1)).json.json).time, '8');
    });

    it('copies a stored save with --from-profile', async () => {
      const r = await push('--device', 'device-m2', '--from-profile', mia1.profileId, '--slot', '1', '--profile', mia1.profileId);
      assert.equal(r.code, 0, r.stderr);
      assert.equal(JSON.parse((await pushes(mia2)).json.json).time, '8');
    });

    it('refuses pushes it cannot deliver or check', async () => {
      const good = saveFile('good.json', { saveIndex: '0' });
      const table = [
        [['--device', 'never-seen', '--file', good], /never logged in/],
        [['--device', 'device-m1', '--file', good], /linked to profiles .*choose one with --profile/],
        [['--device', 'device-m2', '--file', good, '--profile', nico.profileId], /not linked to profile/],
        [['--device', 'device-m2', '--file', saveFile('bad.json', ['x']), '--profile', mia1.profileId], /not a JSON object/],
        [['--device', 'device-m2', '--file', saveFile('noslot.json', { time: '1' }), '--profile', mia1.profileId], /saveIndex/],
      ];
      for (const [args, reason] of table) {
        const r = await push(...args);
        assert.equal(r.code, 1, args.join(' '));
        assert.match(r.stderr, reason);
      }
      const usage = await push('--device', 'device-m2');
      assert.equal(usage.code, 2);
    });
  });
}
