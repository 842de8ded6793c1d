'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { storeKinds, startServer, get, post, devToken, login } = require('./helpers');
const { ManualClock } = require('../src/clock');
const { DevIdentityProvider } = require('../src/identity/devProvider');

const START_MS = Date.UTC(2030, 0, 2, 3, 4, 5, 678);
const save = (fields) => JSON.stringify({ name: '陽光毒男', day: '12', ...fields });

for (const kind of storeKinds()) {
  describe(`accounts and saves (${kind})`, () => {
    let srv;
    let clock;
    before(async () => {
      clock = new ManualClock(START_MS);
      srv = await startServer({ kind, clock, settings: { maxSaveBytes: 4096, maxBodyBytes: 16384, sessionTtl: 3600, maxSavesPerProfile: 5, maxProfileSaveBytes: 12288 } });
    });
    after(() => srv.close());

    it('tells the time in whole seconds since 1970 from the server clock', async () => {
      const r = await get(srv.url, 'timestamp');
      assert.equal(r.status, 200);
      assert.equal(r.text, String(Math.floor(START_MS / 1000)));
      clock.advance(1500);
      assert.equal((await get(srv.url, 'timestamp')).text, String(Math.floor((START_MS + 1500) / 1000)));
    });

    describe('dev login', () => {
      it('issues a token for a chosen user, and a page without one', async () => {
        const r = await get(srv.url, 'dev/login?user=tester.1&email=t%40example.org');
        assert.equal(r.status, 200);
        const a = JSON.parse(r.text);
        assert.equal(a.userId, 'tester.1');
        assert.equal(a.email, 't@example.org');
        assert.match(a.identityToken, /^[\w-]+\.[\w-]+\.[\w-]+$/);
        const page = await get(srv.url, 'dev/login');
        assert.match(page.type, /text\/html/);
        assert.match(page.text, /<form/);
      });

      it('refuses bad user ids and e-mail addresses', async () => {
        for (const q of ['user=', 'user=a%20b', `user=${'x'.repeat(65)}`, 'user=%3Cscript%3E', 'user=ok&email=not-an-address']) {
          const r = await get(srv.url, `dev/login?${q}`);
          assert.equal(r.status, 400, q);
          assert.ok(JSON.parse(r.text).error, q);
        }
      });
    });

    describe('profiles', () => {
      it('creates a profile with an empty name, finds it again and links each device', async () => {
        const first = await login(srv.url, 'carol', 'device-c1');
        assert.equal(first.profile.name, '');
        assert.deepEqual(first.profile.deviceIds, ['device-c1']);
        assert.match(first.profile._id, /^[0-9a-f]{24}$/);
        const again = await login(srv.url, 'carol', 'device-c2');
        assert.equal(again.profileId, first.profileId);
        assert.deepEqual(again.profile.deviceIds, ['device-c1', 'device-c2']);
        assert.notEqual(again.sessionToken, first.sessionToken);
        const other = await login(srv.url, 'dave', 'device-c1');
        assert.notEqual(other.profileId, first.profileId);
        // A second login on the same device ends the first session; other devices keep theirs.
        const relogin = await login(srv.url, 'carol', 'device-c1');
        const listWith = (token) => post(srv.url, 'playerList', { profile_id: first.profileId, sessionToken: token });
        assert.equal((await listWith(first.sessionToken)).status, 401);
        assert.equal((await listWith(relogin.sessionToken)).status, 200);
        assert.equal((await listWith(again.sessionToken)).status, 200);
      });

      it('accepts a social login only with an identity token that verifies for that user', async () => {
        const good = await devToken(srv.url, 'erin');
        const [h, p, s] = good.split('.');
        const claims = JSON.parse(Buffer.from(p, 'base64url'));
        const forgedClaims = Buffer.from(JSON.stringify({ ...claims, sub: 'mallory' })).toString('base64url');
        const foreign = new DevIdentityProvider({ secret: 'x'.repeat(40), ttlSeconds: 3600, clock }).issue('erin').token;
        const unsigned = `${Buffer.from('{"alg":"none","kid":"tamarind-dev"}').toString('base64url')}.${p}.`;
        const base = { device_id: 'device-e', facebook_id: 'erin', email: '' };
        const table = [
          [{ ...base }, 401, /identityToken" is missing/],
          [{ ...base, identityToken: 'garbage' }, 401, /rejected/],
          [{ ...base, identityToken: `${h}.${p}.${s.slice(0, -2)}AA` }, 401, /signature/],
          [{ ...base, facebook_id: 'mallory', identityToken: `${h}.${forgedClaims}.${s}` }, 401, /signature/],
          [{ ...base, identityToken: foreign }, 401, /signature/],
          [{ ...base, identityToken: unsigned }, 401, /rejected/],
          [{ ...base, facebook_id: 'someone-else', identityToken: good }, 403, /not the user/],
          [{ ...base, device_id: '', identityToken: good }, 400, /device_id" is empty/],
          [{ ...base, device_id: 'has space', identityToken: good }, 400, /device_id" is not/],
          [{ facebook_id: 'erin', identityToken: good }, 400, /device_id" is missing/],
        ];
        for (const [fields, status, reason] of table) {
          const r = await post(srv.url, 'profiles', fields);
          assert.equal(r.status, status, JSON.stringify(fields));
          assert.match(r.json.error, reason);
        }
        assert.equal((await post(srv.url, 'profiles', { ...base, identityToken: good })).status, 200);
      });

      it('serves and accepts the dev login only on direct requests', async () => {
        const token = await devToken(srv.url, 'quinn');
        const fields = { device_id: 'device-q', facebook_id: 'quinn', email: '', identityToken: token };
        const proxied = [
          { 'x-forwarded-for': '203.0.113.9' }, { forwarded: 'for=203.0.113.9' }, { 'x-real-ip': '203.0.113.9' },
          { via: '1.1 proxy' }, { 'x-forwarded-host': 'game.example' }, { 'x-forwarded-proto': 'https' },
        ];
        for (const headers of proxied) {
          const page = await get(srv.url, 'dev/login?user=quinn', { headers });
          assert.equal(page.status, 403, JSON.stringify(headers));
          assert.match(JSON.parse(page.text).error, /not served through a proxy/);
          const r = await post(srv.url, 'profiles', fields, { headers });
          assert.equal(r.status, 403, JSON.stringify(headers));
          assert.match(r.json.error, /not accepted through a proxy/);
        }
        assert.equal((await post(srv.url, 'profiles', fields)).status, 200);
      });

      it('refuses an identity token made to live longer than the server allows', async () => {
        const secret = fs.readFileSync(srv.settings.identitySecretFile, 'utf8').trim();
        const long = new DevIdentityProvider({ secret, ttlSeconds: 7200, clock }).issue('rae').token;
        const r = await post(srv.url, 'profiles', { device_id: 'device-r', facebook_id: 'rae', email: '', identityToken: long });
        assert.equal(r.status, 401);
        assert.match(r.json.error, /lives longer than the 3600 s allowed/);
      });

      it('refuses an identity token after it expires', async () => {
        const token = await devToken(srv.url, 'frank');
        clock.advance(3601 * 1000);
        const r = await post(srv.url, 'profiles', { device_id: 'device-f', facebook_id: 'frank', email: '', identityToken: token });
        assert.equal(r.status, 401);
        assert.match(r.json.error, /expired/);
      });

      it('answers malformed requests with 400, 413 and 415', async () => {
        const token = await devToken(srv.url, 'gina');
        const table = [
          [{ fields: [['device_id', 'a'], ['device_id', 'b'], ['facebook_id', 'gina'], ['identityToken', token]] }, 400, /more than once/],
          [{ raw: 'device_id=x', contentType: 'application/json' }, 415, /x-www-form-urlencoded/],
          [{ raw: `device_id=${'x'.repeat(20000)}` }, 413, /larger than/],
          [{ raw: 'device_id=x', contentType: 'application/x-www-form-urlencoded; charset=iso-8859-1' }, 415, /charset "iso-8859-1"/],
          [{ raw: 'device_id=x', headers: { 'content-encoding': 'gzip' } }, 415, /not be compressed/],
          [{ raw: 'device_id=%E9%99' }, 400, /"device_id" is not valid percent-encoded UTF-8/],
          [{ raw: Buffer.from([0x64, 0x3d, 0xff]) }, 400, /not valid UTF-8/],
          [{ raw: Array.from({ length: 17 }, (_, k) => `f${k}=1`).join('&') }, 413, /more than 16 fields/],
        ];
        for (const [{ fields, ...opts }, status, reason] of table) {
          const r = await post(srv.url, 'profiles', fields || {}, opts);
          assert.equal(r.status, status);
          assert.match(r.json.error, reason);
        }
        assert.equal((await post(srv.url, 'no-such-thing', {})).status, 404);
      });
    });

    describe('profile names', () => {
      let henry;
      let ivy;
      before(async () => {
        henry = await login(srv.url, 'henry', 'device-h');
        ivy = await login(srv.url, 'ivy', 'device-i');
      });
      const setName = (who, name) => post(srv.url, 'setProfileName', { profile_id: who.profileId, profile_name: name, sessionToken: who.sessionToken });

      it('accepts a Traditional Chinese name and returns the profile', async () => {
        const r = await setName(henry, '陳大文');
        assert.equal(r.status, 200);
        assert.equal(r.json.status, 'ok');
        assert.equal(r.json.profile.name, '陳大文');
        assert.equal((await login(srv.url, 'henry', 'device-h2')).profile.name, '陳大文');
      });

      it('tells "exist" for a name another profile holds, ignoring case and width', async () => {
        assert.equal((await setName(ivy, 'Ivy_01')).json.status, 'ok');
        assert.equal((await setName(ivy, '陳大文')).json.status, 'exist');
        for (const name of ['ivy_01', 'ＩＶＹ_０１']) {
          assert.equal((await setName(henry, name)).json.status, 'exist', name);
        }
        assert.equal((await setName(ivy, 'IVY_01')).json.status, 'ok', 'its own name in another case');
      });

      it('tells "invalid" for names outside the rules', async () => {
        const table = ['', '陳', 'a'.repeat(13), 'two words', '-lead', 'trail_', 'emoji😀', 'semi;colon', 'tab\tname', '<b>'];
        for (const name of table) {
          const r = await setName(henry, name);
          assert.equal(r.status, 200, name);
          assert.equal(r.json.status, 'invalid', name);
          assert.ok(r.json.reason, name);
        }
        for (const name of ['李·小龍', 'Ｈｅｎｒｙ', 'abc-123', '十二個字十二個字十二個字']) {
          assert.equal((await setName(henry, name)).json.status, 'ok', name);
        }
      });
    });

    describe('cloud saves', () => {
      let jo;
      before(async () => { jo = await login(srv.url, 'jo', 'device-j'); });
      const upload = (json, who = jo) => post(srv.url, 'players', { device_id: who.deviceId, profile_id: who.profileId, json, sessionToken: who.sessionToken });
      const list = (who = jo) => post(srv.url, 'playerList', { profile_id: who.profileId, sessionToken: who.sessionToken });
      const download = (index, who = jo) => post(srv.url, 'player', { profile_id: who.profileId, save_index: String(index), sessionToken: who.sessionToken });

      it('stores saves per slot and lists each slot once with its times', async () => {
        assert.deepEqual((await list()).json, []);
        const uploads = [
          save({ saveIndex: '3', time: '600' }),
          save({ saveIndex: '0', time: '300', endless: 'False' }),
          save({ saveIndex: '3', time: '900', endless: 'True' }),
          save({ saveIndex: 1, time: 42, endless: false }),
          save({ saveIndex: '0', time: '360' }),
        ];
        for (const text of uploads) {
          const r = await upload(text);
          assert.equal(r.status, 200, r.text);
          assert.equal(r.json.device_id, 'device-j');
        }
        assert.deepEqual((await list()).json, [
          { saveIndex: 0, time: 360, timeEndless: 0, push: false },
          { saveIndex: 1, time: 42, timeEndless: 0, push: false },
          { saveIndex: 3, time: 600, timeEndless: 900, push: false },
        ]);
      });

      it('gives back the stored records of one slot as they were sent', async () => {
        const r = await download(3);
        assert.equal(r.status, 200);
        assert.deepEqual(r.json, {
          json: JSON.parse(save({ saveIndex: '3', time: '600' })),
          jsonEndless: JSON.parse(save({ saveIndex: '3', time: '900', endless: 'True' })),
        });
        const one = await download(0);
        assert.deepEqual(Object.keys(one.json), ['json']);
        assert.equal((await download(7)).status, 404);
      });

      it('refuses bad saves and keeps the last good one', async () => {
        const table = [
          ['not json', 400, /not valid JSON \(at 1:1\)/],
          ['{"saveIndex": "0",}', 400, /at 1:19/],
          ['["saveIndex", 0]', 400, /not a JSON object/],
          [save({ time: '5' }), 400, /saveIndex/],
          [save({ saveIndex: '-1' }), 400, /saveIndex/],
          [save({ saveIndex: 'two' }), 400, /saveIndex/],
          [save({ saveIndex: '1000000' }), 400, /saveIndex must be a whole number from 0 to 999999/],
          [save({ saveIndex: '0', endless: 'maybe' }), 400, /endless/],
          [save({ saveIndex: '0', filler: 'x'.repeat(5000) }), 413, /at most 4096/],
          ['', 400, /empty/],
        ];
        for (const [text, status, reason] of table) {
          const r = await upload(text);
          assert.equal(r.status, status, text.slice(0, 40));
          assert.match(r.json.error, reason);
        }
        assert.deepEqual((await download(0)).json.json, JSON.parse(save({ saveIndex: '0', time: '360' })));
      });

      it('caps the number of saves of one profile, still letting it overwrite them', async () => {
        // jo holds four saves: slots 0, 1 and 3, and the endless save of 3.
        assert.equal((await upload(save({ saveIndex: '8' }))).status, 200);
        const full = await upload(save({ saveIndex: '9' }));
        assert.equal(full.status, 413);
        assert.match(full.json.error, /holds 5 saves, the most allowed/);
        assert.equal((await upload(save({ saveIndex: '8', time: '2' }))).status, 200);
      });

      it('caps the bytes of saves and previous copies one profile holds', async () => {
        const pat = await login(srv.url, 'pat', 'device-p');
        // A save of exactly `bytes` UTF-8 bytes.
        const sized = (slot, bytes) => {
          const text = save({ saveIndex: String(slot), pad: '' });
          return text.replace('"pad":""', `"pad":"${'x'.repeat(bytes - Buffer.byteLength(text))}"`);
        };
        const table = [
          [0, 4000, 200],
          [0, 4000, 200], // 8000: the first copy is kept as the previous one
          [1, 4000, 200], // 12000
          [2, 400, 413], // 12400 is past 12288
          [0, 300, 200], // 8300: slot 0's previous copy of 4000 goes
          [2, 400, 200], // 8700
        ];
        for (const [slot, bytes, status] of table) {
          const r = await upload(sized(slot, bytes), pat);
          assert.equal(r.status, status, `slot ${slot}, ${bytes} bytes: ${r.text}`);
          if (status === 413) assert.match(r.json.error, /would take 12400 bytes, more than the 12288 allowed/);
        }
        const list = await post(srv.url, 'playerList', { profile_id: pat.profileId, sessionToken: pat.sessionToken });
        assert.deepEqual(list.json.map((s) => s.saveIndex), [0, 1, 2]);
      });

      it('refuses bad slot numbers', async () => {
        for (const index of ['', 'x', '-1', '1e3', '1234567890']) {
          const r = await post(srv.url, 'player', { profile_id: jo.profileId, save_index: index, sessionToken: jo.sessionToken });
          assert.equal(r.status, 400, index);
        }
      });
    });

    describe('authorisation', () => {
      let kim;
      let kimOtherDevice;
      let lee;
      before(async () => {
        kim = await login(srv.url, 'kim', 'device-k1');
        kimOtherDevice = await login(srv.url, 'kim', 'device-k2');
        lee = await login(srv.url, 'lee', 'device-l');
        const r = await post(srv.url, 'players', { device_id: 'device-k1', profile_id: kim.profileId, json: save({ saveIndex: '0', time: '1' }), sessionToken: kim.sessionToken });
        assert.equal(r.status, 200);
      });

      // Each request names kim's profile and device; the token decides.
      const requests = [
        ['setProfileName', (t) => ({ profile_id: kim.profileId, profile_name: 'Kimmy', sessionToken: t }), { deviceBound: false }],
        ['players', (t) => ({ device_id: 'device-k1', profile_id: kim.profileId, json: save({ saveIndex: '0' }), sessionToken: t }), { deviceBound: true }],
        ['playerList', (t) => ({ profile_id: kim.profileId, sessionToken: t }), { deviceBound: false }],
        ['player', (t) => ({ profile_id: kim.profileId, save_index: '0', sessionToken: t }), { deviceBound: false }],
        ['pushes', (t) => ({ device_id: 'device-k1', sessionToken: t }), { deviceBound: true }],
      ];

      it('refuses requests without a valid session token', async () => {
        for (const [path, fields] of requests) {
          for (const token of [undefined, '', 'garbage', 'A'.repeat(43)]) {
            const f = fields(token);
            if (token === undefined) delete f.sessionToken;
            const r = await post(srv.url, path, f);
            assert.equal(r.status, 401, `${path} with ${token}`);
            assert.match(r.json.error, /sessionToken/);
          }
        }
      });

      it("refuses another profile's token, and another device's where the device matters", async () => {
        for (const [path, fields, { deviceBound }] of requests) {
          const r = await post(srv.url, path, fields(lee.sessionToken));
          assert.equal(r.status, 403, `${path} with lee's token`);
          assert.match(r.json.error, /not issued for this (profile_id|device_id)/);
          const d = await post(srv.url, path, fields(kimOtherDevice.sessionToken));
          assert.equal(d.status, deviceBound ? 403 : 200, `${path} with kim's other device`);
        }
      });

      it('never lets one profile read or overwrite the saves of another', async () => {
        const leeUpload = await post(srv.url, 'players', { device_id: 'device-l', profile_id: lee.profileId, json: save({ saveIndex: '0', time: '777' }), sessionToken: lee.sessionToken });
        assert.equal(leeUpload.status, 200);
        const kims = await post(srv.url, 'player', { profile_id: kim.profileId, save_index: '0', sessionToken: kim.sessionToken });
        assert.equal(kims.json.json.time, '1');
        const lees = await post(srv.url, 'playerList', { profile_id: lee.profileId, sessionToken: lee.sessionToken });
        assert.deepEqual(lees.json, [{ saveIndex: 0, time: 777, timeEndless: 0, push: false }]);
      });

      it('ends a session when it expires', async () => {
        const fresh = await login(srv.url, 'kim', 'device-k3');
        clock.advance(3601 * 1000);
        const r = await post(srv.url, 'playerList', { profile_id: fresh.profileId, sessionToken: fresh.sessionToken });
        assert.equal(r.status, 401);
        assert.match(r.json.error, /expired/);
      });
    });
  });
}

describe('without the dev login', () => {
  it('offers no dev login and accepts no dev token', async () => {
    const withDev = await startServer();
    const token = await devToken(withDev.url, 'olga');
    await withDev.close();
    const srv = await startServer({ settings: { devLogin: 'off' } });
    try {
      assert.equal((await get(srv.url, 'dev/login?user=olga')).status, 404);
      const r = await post(srv.url, 'profiles', { device_id: 'd', facebook_id: 'olga', email: '', identityToken: token });
      assert.equal(r.status, 401);
      assert.match(r.json.error, /no identity provider/);
    } finally {
      await srv.close();
    }
  });
});

describe('HTTP rate limit', () => {
  it('answers 429 with Retry-After past the limit of one address, and only that address', async () => {
    const srv = await startServer({ settings: { httpRequestsPerMinute: 3 } });
    const from = (localAddress) => new Promise((resolve, reject) => {
      require('node:http').get(new URL('timestamp', srv.url), { localAddress, agent: false }, (res) => {
        let text = '';
        res.on('data', (d) => { text += d; });
        res.on('end', () => resolve({ status: res.statusCode, retryAfter: res.headers['retry-after'], text }));
      }).on('error', reject);
    });
    try {
      for (let i = 0; i < 3; i++) assert.equal((await from('127.0.0.1')).status, 200);
      const r = await from('127.0.0.1');
      assert.equal(r.status, 429);
      assert.match(r.retryAfter, /^[1-9]\d*$/);
      assert.match(JSON.parse(r.text).error, /more than 3 requests a minute/);
      assert.equal((await from('127.0.0.2')).status, 200);
    } finally {
      await srv.close();
    }
  });

  // The client a trusted proxy names in X-Forwarded-For is counted, never one an untrusted peer names.
  for (const [trustProxy, secondClientCountedApart] of [['', false], ['loopback', true], ['127.0.0.0/8, ::1', true], ['1', true], ['10.0.0.1', false]]) {
    it(`counts by X-Forwarded-For ${secondClientCountedApart ? 'with' : 'without'} trust proxy "${trustProxy}"`, async () => {
      const srv = await startServer({ settings: { httpRequestsPerMinute: 2, trustProxy } });
      const status = async (client) => (await get(srv.url, 'timestamp', { headers: { 'x-forwarded-for': client } })).status;
      try {
        assert.deepEqual([await status('203.0.113.7'), await status('203.0.113.7'), await status('203.0.113.7')], [200, 200, 429]);
        assert.equal(await status('203.0.113.8'), secondClientCountedApart ? 200 : 429);
      } finally {
        await srv.close();
      }
    });
  }
});

describe('start-up', () => {
  // Every package in the process slows the relay beside it a little; these are loaded only
  // when their setting asks for them (PostgreSQL, Redis) or not at all (Express).
  it('serves on SQLite without loading Express or the PostgreSQL and Redis drivers', async () => {
    const helpers = JSON.stringify(require.resolve('./helpers'));
    const script = `const h = require(${helpers});
      (async () => {
        const srv = await h.startServer();
        const r = await h.get(srv.url, 'timestamp');
        await srv.close();
        const packages = new Set(Object.keys(require.cache).filter((f) => f.includes('node_modules/')).map((f) => {
          const [scope, name] = f.split('node_modules/').pop().split('/');
          return scope.startsWith('@') ? scope + '/' + name : scope;
        }));
        process.stdout.write(JSON.stringify({ status: r.status, packages: [...packages] }));
      })();`;
    const out = await new Promise((resolve, reject) => {
      require('node:child_process').execFile(process.execPath, ['-e', script], (err, stdout, stderr) => (err ? reject(new Error(stderr || err.message)) : resolve(JSON.parse(stdout))));
    });
    assert.equal(out.status, 200);
    assert.ok(out.packages.includes('socket.io') && out.packages.includes('better-sqlite3'), out.packages.join(' '));
    for (const unused of ['express', 'pg', 'redis', '@socket.io/redis-adapter']) assert.ok(!out.packages.includes(unused), `${unused} was loaded`);
  });
});
