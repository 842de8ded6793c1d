'use strict';
const crypto = require('node:crypto');
const http = require('node:http');
const querystring = require('node:querystring');
const Router = require('router');
const parseurl = require('parseurl');
const proxyaddr = require('proxy-addr');
const { rateLimit } = require('express-rate-limit');
const { readForm, checkHeaders, readBody, HttpError } = require('./form');
const { readSaveForm } = require('./saveForm');
const { DATASET_NAME } = require('../content');
const { checkProfileName } = require('../names');
const { inspectSave, SaveError, MAX_SAVE_INDEX } = require('../saves');
const { IdentityError } = require('../identity');
const { DevIdentityProvider } = require('../identity/devProvider');
const { devLoginPage } = require('./devLoginPage');

const DEVICE_ID = /^[\x21-\x7E]{1,128}$/;
const PROFILE_ID = /^[0-9a-f]{24}$/;
const SOCIAL_ID = /^[A-Za-z0-9_.-]{1,64}$/;
const DECIMAL = /^\d{1,9}$/;
const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

// Reads one form field; the client sends an absent text as an empty field.
function field(body, name, { pattern, max = 256, required = true, what } = {}) {
  if (!own(body, name)) {
    if (required) throw new HttpError(400, `form field "${name}" is missing`);
    return '';
  }
  const v = body[name];
  if (typeof v !== 'string') throw new HttpError(400, `form field "${name}" is given more than once`);
  if (v === '' && required) throw new HttpError(400, `form field "${name}" is empty`);
  if (v.length > max) throw new HttpError(400, `form field "${name}" is longer than ${max} characters`);
  if (v !== '' && pattern && !pattern.test(v)) throw new HttpError(400, `form field "${name}" is not ${what}`);
  return v;
}

// Proxies add these; a request that carries one did not come straight from this machine.
const FORWARDING_HEADERS = ['forwarded', 'x-forwarded-for', 'x-forwarded-host', 'x-forwarded-proto', 'x-real-ip', 'via'];
const forwarded = (req) => FORWARDING_HEADERS.some((h) => req.headers[h] !== undefined);

// Answers written straight to the response: Express's send does work these do not need.
function send(res, status, type, body) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}
const json = (res, value, status = 200) => send(res, status, 'application/json; charset=utf-8', JSON.stringify(value));

// Which peers are proxies whose X-Forwarded-For names the client: a hop count or addresses
// (`loopback`, CIDR ranges, comma separated); none when the setting is empty.
function trustOf(setting) {
  if (!setting) return () => false;
  if (/^\d+$/.test(setting)) {
    const hops = Number(setting);
    return (address, i) => i < hops;
  }
  return proxyaddr.compile(setting.split(',').map((v) => v.trim()));
}

// What the handlers read of a request, on its prototype. The HTTP app is the router alone:
// all of Express loaded into the process (its body parsers, static files, MIME tables) made
// the Socket.IO relay beside it measurably slower, and none of it is used here.
function requestPrototype(trust) {
  const proto = Object.create(http.IncomingMessage.prototype);
  Object.defineProperties(proto, {
    path: { get() { return parseurl(this).pathname; } },
    query: { get() { return querystring.parse(parseurl(this).query || ''); } },
    ip: { get() { return proxyaddr(this, trust); } },
  });
  return proto;
}

function createApp({ store, sessions, identity, devProvider, clock, log, settings, formWorkers = null }) {
  const app = Router();
  const requestProto = requestPrototype(trustOf(settings.trustProxy));

  // Per address and process; Socket.IO's own path is not counted (PvP has its own limit).
  const limiter = rateLimit({
    windowMs: 60 * 1000,
    limit: settings.httpRequestsPerMinute,
    standardHeaders: 'draft-7',
    legacyHeaders: false,
    // The proxy check is ours (see trustOf); the library's warnings would only repeat it.
    validate: { xForwardedForHeader: false, forwardedHeader: false, trustProxy: false },
    handler: (req, res) => {
      log.info('http', `${req.method} ${req.path} -> 429: more than ${settings.httpRequestsPerMinute} requests a minute from ${req.ip}`);
      json(res, { error: `more than ${settings.httpRequestsPerMinute} requests a minute from this address; retry after the time in Retry-After` }, 429);
    },
  });
  app.use(limiter);

  const route = (fn) => async (req, res, next) => {
    try {
      await fn(req, res);
    } catch (e) {
      next(e);
    }
  };
  const formLimits = { maxBytes: settings.maxBodyBytes, maxFields: 16 };
  const post = (path, fn) => app.post(path, route(async (req, res) => fn(await readForm(req, formLimits), req, res)));

  // The caller's session, which must have been issued for the profile and device the request names.
  async function requireSession(body, owner) {
    const s = await sessions.find(sessionTokenField(body));
    return checkSession(s, owner);
  }
  function sessionTokenField(body) {
    const token = field(body, 'sessionToken', { required: false, max: 64 });
    if (!token) throw new HttpError(401, 'form field "sessionToken" is missing; log in with "profiles" first');
    return token;
  }
  function checkSession(s, { profileId, deviceId }) {
    if (!s) throw new HttpError(401, 'sessionToken is unknown or has expired; log in with "profiles" again');
    if (profileId !== undefined && s.profileId !== profileId) throw new HttpError(403, 'sessionToken was not issued for this profile_id');
    if (deviceId !== undefined && s.deviceId !== deviceId) throw new HttpError(403, 'sessionToken was not issued for this device_id');
    return s;
  }

  const profileIdField = (body) => field(body, 'profile_id', { pattern: PROFILE_ID, what: 'a profile id' });
  const deviceIdField = (body) => field(body, 'device_id', { pattern: DEVICE_ID, max: 128, what: '1-128 printable ASCII characters' });

  // ---- content host ----

  app.get('/datasets', route(async (req, res) => {
    const d = req.query.d;
    if (typeof d !== 'string' || !DECIMAL.test(d)) throw new HttpError(400, 'query parameter "d" must be a content version (a whole number)');
    const { datasets, version } = await store.datasetsChangedSince(Number(d));
    json(res, { datasets, version });
  }));

  app.get('/data/:name', route(async (req, res) => {
    const name = req.params.name;
    const body = DATASET_NAME.test(name) ? await store.datasetBody(name) : null;
    if (body === null) throw new HttpError(404, 'no dataset of that name is published');
    send(res, 200, 'text/plain; charset=utf-8', Buffer.from(body, 'utf8').toString('base64'));
  }));

  // ---- server time, also the reachability check ----

  app.get('/timestamp', (req, res) => {
    send(res, 200, 'text/plain; charset=utf-8', String(clock.nowSeconds()));
  });

  app.get('/healthz', (req, res) => send(res, 200, 'text/plain; charset=utf-8', 'ok'));

  // ---- development identity provider ----

  if (devProvider) {
    app.get('/dev/login', route(async (req, res) => {
      if (forwarded(req)) throw new HttpError(403, 'the dev login is not served through a proxy');
      const { user, email = '', format } = req.query;
      if (user === undefined) {
        send(res, 200, 'text/html; charset=utf-8', devLoginPage());
        return;
      }
      if (typeof user !== 'string' || !DevIdentityProvider.validUser(user)) throw new HttpError(400, 'query parameter "user" must be 1-64 of A-Z a-z 0-9 _ . -');
      if (typeof email !== 'string' || !DevIdentityProvider.validEmail(email)) throw new HttpError(400, 'query parameter "email" is not an e-mail address');
      const { token, expiresAt } = devProvider.issue(user, email);
      const answer = { identityToken: token, userId: user, email, expiresAt };
      if (format === 'html') send(res, 200, 'text/html; charset=utf-8', devLoginPage(answer));
      else json(res, answer);
    }));
  }

  // ---- profiles and cloud saves ----

  post('/profiles', async (body, req, res) => {
    const deviceId = deviceIdField(body);
    const facebookId = field(body, 'facebook_id', { pattern: SOCIAL_ID, max: 64, what: 'a login user id' });
    const email = field(body, 'email', { required: false, max: 254 });
    if (/[\u0000-\u001F\u007F]/.test(email)) throw new HttpError(400, 'form field "email" holds control characters');
    const token = field(body, 'identityToken', { required: false, max: 4096 });
    if (!token) throw new HttpError(401, 'form field "identityToken" is missing; get one from the login provider');
    let id;
    try {
      id = await identity.verify(token);
    } catch (e) {
      if (e instanceof IdentityError) throw new HttpError(401, `identityToken rejected: ${e.message}`);
      throw e;
    }
    if (id.provider === 'dev' && forwarded(req)) throw new HttpError(403, 'dev identity tokens are not accepted through a proxy');
    if (id.subject !== facebookId) throw new HttpError(403, 'facebook_id is not the user the identityToken was issued to');
    const { profile, created } = await store.profileForIdentity({
      provider: id.provider, subject: id.subject, email: email || id.email, deviceId,
      newId: crypto.randomBytes(12).toString('hex'), now: clock.nowMs(),
    });
    if (created) log.info('profiles', `new profile ${profile.id} (${id.provider} login)`);
    const sessionToken = await sessions.issue(profile.id, deviceId);
    json(res, { _id: profile.id, name: profile.name, deviceIds: profile.deviceIds, sessionToken });
  });

  post('/setProfileName', async (body, req, res) => {
    const profileId = profileIdField(body);
    const raw = field(body, 'profile_name', { required: false, max: 200 });
    await requireSession(body, { profileId });
    const check = checkProfileName(raw);
    if (!check.ok) {
      json(res, { status: 'invalid', reason: check.reason });
      return;
    }
    const status = await store.setProfileName(profileId, check.name, check.key, clock.nowMs());
    if (status === 'exist') {
      json(res, { status: 'exist' });
      return;
    }
    const profile = await store.profileView(profileId);
    json(res, { status: 'ok', profile: { _id: profile.id, name: profile.name, deviceIds: profile.deviceIds } });
  });

  // The body is decoded and the save checked on a form worker when there are any; what that
  // found is told only after the fields and the session are checked, as on every route. A
  // worker then holds a good save's text (ticket; the field is empty here): the save writer
  // thread on SQLite, the reading thread on PostgreSQL. It checks the session and stores the
  // save when told.
  const saveFormOptions = { maxFields: formLimits.maxFields, saveField: 'json', maxSaveBytes: settings.maxSaveBytes };
  const upload = async (req, res) => {
    checkHeaders(req);
    const raw = await readBody(req, formLimits.maxBytes);
    const { fields: body, checked, ticket: keptAt, tokenHash } = formWorkers ? await formWorkers.read(raw, saveFormOptions) : readSaveForm(raw, saveFormOptions);
    let ticket = keptAt;
    let save = checked && checked.save;
    try {
      let stored;
      const deviceId = deviceIdField(body);
      const profileId = profileIdField(body);
      const text = field(body, 'json', { required: false, max: Number.MAX_SAFE_INTEGER });
      const owner = { profileId, deviceId };
      const limits = { maxSaves: settings.maxSavesPerProfile, maxBytes: settings.maxProfileSaveBytes };
      const record = () => ({ profileId, deviceId, saveIndex: save.saveIndex, endless: save.endless, body: text, bytes: save.bytes, playTime: save.time, now: clock.nowMs() });
      if (ticket || (save && store.storesWithSession)) {
        // One round trip: the session is checked by the statement (PostgreSQL) or in the save
        // writer's transaction (SQLite) that stores the save.
        const key = sessions.lookupKey(sessionTokenField(body), ticket ? tokenHash : null);
        if (key && ticket) {
          const kept = ticket;
          ticket = null;
          stored = await formWorkers.store(kept, record(), limits, key);
        } else {
          stored = key ? await store.putSaveForSession(record(), limits, key) : { session: null, refused: 'session' };
        }
        if (stored.refused === 'session') {
          checkSession(stored.session, owner);
          throw new Error('the store refused a session that checks out');
        }
      } else {
        await requireSession(body, owner);
        if (checked && checked.error) throw new HttpError(checked.error.status, checked.error.message);
        try {
          // The save field was absent: checked here, as an empty save.
          if (!save) save = inspectSave(text, settings.maxSaveBytes);
        } catch (e) {
          if (e instanceof SaveError) throw new HttpError(e.status, e.message);
          throw e;
        }
        stored = await store.putSaveWithin(record(), limits);
      }
      if (stored.refused === 'count') {
        throw new HttpError(413, `the profile already holds ${stored.count} saves, the most allowed; overwrite one of its slots`);
      }
      if (stored.refused === 'bytes') {
        throw new HttpError(413, `the profile's saves and their previous copies would take ${stored.bytes} bytes, more than the ${settings.maxProfileSaveBytes} allowed`);
      }
      json(res, { device_id: deviceId, saveIndex: save.saveIndex, endless: save.endless });
    } finally {
      // A save kept by a worker for a request refused before storing it.
      if (ticket) formWorkers.drop(ticket);
    }
  };
  app.post('/players', route(upload));

  post('/playerList', async (body, req, res) => {
    const profileId = profileIdField(body);
    const session = await requireSession(body, { profileId });
    const pushed = await store.pendingPushSlots(profileId, session.deviceId);
    const slots = new Map();
    for (const s of await store.slotTimes(profileId)) {
      const entry = slots.get(s.saveIndex) || { saveIndex: s.saveIndex, time: 0, timeEndless: 0, push: pushed.has(s.saveIndex) };
      entry[s.endless ? 'timeEndless' : 'time'] = s.time;
      slots.set(s.saveIndex, entry);
    }
    json(res, [...slots.values()]);
  });

  post('/player', async (body, req, res) => {
    const profileId = profileIdField(body);
    const index = field(body, 'save_index', { pattern: DECIMAL, max: 9, what: 'a slot number' });
    const session = await requireSession(body, { profileId });
    const saveIndex = Number(index);
    if (saveIndex > MAX_SAVE_INDEX) throw new HttpError(400, `form field "save_index" is above ${MAX_SAVE_INDEX}`);
    const slot = await store.slot(profileId, saveIndex);
    if (slot.normal === null && slot.endless === null) throw new HttpError(404, `no save is stored in slot ${saveIndex}`);
    // The stored texts are checked JSON; they go out as they came in.
    const parts = [];
    if (slot.normal !== null) parts.push(`"json":${slot.normal}`);
    if (slot.endless !== null) parts.push(`"jsonEndless":${slot.endless}`);
    // Marked before answering, so the next "playerList" already sees it.
    if (await store.deliverSlotPushes(profileId, session.deviceId, saveIndex, clock.nowMs())) {
      log.info('pushes', `push of slot ${saveIndex} delivered to a device of profile ${profileId} by "player"`);
    }
    send(res, 200, 'application/json; charset=utf-8', `{${parts.join(',')}}`);
  });

  post('/pushes', async (body, req, res) => {
    const deviceId = deviceIdField(body);
    const session = await requireSession(body, { deviceId });
    // Two requests at once must not both take the same push: only the one that closes it sends it.
    for (;;) {
      const push = await store.oldestPendingPush(session.profileId, deviceId);
      if (!push) {
        send(res, 200, 'text/plain; charset=utf-8', '');
        return;
      }
      if (await store.closePush(push.id, 'delivered', clock.nowMs())) {
        log.info('pushes', `push ${push.id} (slot ${push.saveIndex}${push.endless ? ' endless' : ''}) delivered by "pushes"`);
        json(res, { json: push.body });
        return;
      }
    }
  });

  app.use((req, res) => json(res, { error: `no such request: ${req.method} ${req.path}` }, 404));

  function answerError(err, req, res) {
    let status = err instanceof HttpError ? err.status : Number(err.status || err.statusCode) || 500;
    let reason = err.message;
    if (status < 400 || status > 599) status = 500;
    if (status >= 500) {
      log.error('http', `${req.method} ${req.path}: ${err.stack || err.message}`);
      reason = 'internal server error';
    } else {
      log.info('http', `${req.method} ${req.path} -> ${status}: ${reason}`);
    }
    if (res.headersSent) return;
    if (err.close) res.setHeader('Connection', 'close');
    json(res, { error: reason }, status);
  }
  // eslint-disable-next-line no-unused-vars
  app.use((err, req, res, next) => answerError(err, req, res));

  // The upload, the busiest request, skips the router: the request gets the same setup, then
  // passes the same rate limiter and handler, and its failures the same error answer. Other
  // spellings of the path reach the route above.
  return function listener(req, res) {
    Object.setPrototypeOf(req, requestProto);
    if (req.method !== 'POST' || req.url !== '/players') {
      app(req, res, (err) => (err ? answerError(err, req, res) : json(res, { error: `no such request: ${req.method} ${req.path}` }, 404)));
      return;
    }
    req.baseUrl = '';
    req.originalUrl = req.url;
    req.params = {};
    limiter(req, res, (err) => {
      if (err) answerError(err, req, res);
      else upload(req, res).catch((e) => answerError(e, req, res));
    });
  };
}

module.exports = { createApp, HttpError };
