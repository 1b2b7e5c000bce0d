'use strict';
// Local stand-in of the game service for the online tests. Listens on 127.0.0.1 only.
//
//   node tests/service/server.js --port 0 [--ping-interval ms] [--ping-timeout ms]
//                                [--tls-cert file --tls-key file] [--app-key KEY]
//                                [--game-version X.Y.Z] [--tournament file]
//
// Prints "PORT <n>" on stdout once it listens. The REST operations live under /api/1.0/ and
// answer in the service's envelope {status, code, message, payload, failurePayload}. Tests steer
// it through /control/ (form-encoded POSTs):
//   /control/script    path, then one of: status+code+message (an envelope), http (a bare HTTP
//                      status), raw (a body as is), silence=1 (never answer); count (default 1)
//   /control/requests  (GET) every request received so far, in order, as JSON
//   /control/news      news (JSON list of news items): what "news/get" answers from now on
//   /control/emit      event, payload (JSON text, sent parsed; raw=1 sends the text itself)
//   /control/disconnect   the server ends every socket (the client hears "io server disconnect")
//   /control/drop      closes every socket's transport without a goodbye (a dropped connection)
//   /control/sockets   (GET) the connected sockets' handshake queries
//   /control/nopong    1: the engine stops sending pings (the client must time out)
//   /control/coins     user, coins: sets a user's coins ("world/unlock" costs 5000 and checks them)
//   /control/tournament  event (JSON of a whole tournament as "event/play" answers it, recorded
//                      contenders included): listed by "event/get-available" without the
//                      contenders, played by "event/play" with its id, and the only tournament
//                      "event/send" takes results for (see tournamentUpload); without one,
//                      both answer fixed records, but "event/send" for id 0 is always refused
//
// A player whose channel closes during a match being played is reported as "PlayerLeaveMatch";
// the host leaving such a match aborts it ("MatchAbortByAdmin").
//   /control/slugs     (GET, ?user=) a user's slugs
//   /control/name      user, name: sets a user's name ("profile/update" refuses a name another user has)
//   /control/wallet    user: that user's coins, worlds, name and slugs as JSON
//
// Each user starts with --start-coins coins (120) and two slugs; "slug/update" on one of them
// checks the level, the one raised stat, the seed and the price (200, 500, 1000) and takes the coins.
// "slug/buy-egg" sells the egg of an owned world ("egg_id" is the world's id) at the price of the
// shipped content, hatches a slug of the egg's heads, bodies and screams in turn and keeps it in
// the user's profile; short coins answer "BUY-EGG-NOT-ENOUGH-COINS".
//
// Matches are played for real once created: each login is a new user (ids from 7 up) kept by
// its session cookie; "match/create" and "match/join" make a match whose rounds run through
// "round/start_next", "round/send_trace", "round/compute", "round/send_computed",
// "round/get_computed", "round/viewed" and "match/leave", and the match's players' sockets
// (by their userId query) hear "PlayerJoinMatch", "PlayerLeaveMatch", "MatchStatusChange",
// "NewTraceAdded" and "RoundViewed" as {room: "<match id>", data}. Operations on a match id
// the service does not know answer with fixed records. "matchmaking/get_public" lists the public
// matches made so far, newest first, whatever their client version. A created match keeps its
// "map_ids[i]" as its rounds, so the clients that join it load the same tracks.
const fs = require('fs');
const http = require('http');
const https = require('https');
const { Server } = require('socket.io');

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const port = Number(arg('--port', '0'));
// The application key shared with the game; with one, "app_id/login" must carry a token that
// decrypts with it (AES-256-CBC, the "iv" field as IV) to a player id, and the same player id
// always signs in as the same user.
const appKey = arg('--app-key', '');
const crypto = require('crypto');
const players = new Map(); // player id -> user id
const sockets = new Map();  // session cookie value -> user id, for the socket's cookie check
const loginStats = () => [{ stat_name: 'game_version', stat_value: arg('--game-version', '0.1.0') }];
const pingInterval = Number(arg('--ping-interval', '25000'));
const pingTimeout = Number(arg('--ping-timeout', '20000'));

let news = [];            // what "news/get" lists; set through /control/news
// The tournament on offer: --tournament names a recorded one (its start is moved to an hour ago,
// so it runs for its whole length from now); /control/tournament replaces it.
let tournament = null;
if (arg('--tournament', '')) {
  tournament = JSON.parse(fs.readFileSync(arg('--tournament', ''), 'utf8'));
  tournament.start = new Date(Date.now() - 3600 * 1000).toISOString().slice(0, 19).replace('T', ' ');
}
const received = [];      // {method, path, contentType, body, fields: [[k, v], ...], cookie}
const scripts = new Map(); // path -> [{...}, ...]
let sessionCounter = 0;
const sessions = new Map(); // session cookie value -> user id
let nextUserId = 7;
const matches = new Map();  // match id -> match state
let nextMatchId = 55;

function sessionUser(req) {
  const m = /(?:^|;\s*)session=([^;]+)/.exec(req.headers.cookie || '');
  return m && sessions.has(m[1]) ? sessions.get(m[1]) : 7;
}

function emitToMatch(match, event, data) {
  for (const [, s] of io.of('/').sockets) {
    if (match.players.includes(Number(s.handshake.query.userId))) s.emit(event, { room: String(match.id), data });
  }
}

function matchRecord(match) {
  return { id: match.id, name: match.name, status: match.status, winner_id: 0, is_public: match.isPublic,
    is_competitive: !!match.isCompetitive, invite_code: match.code, players_num: match.players.length,
    max_players: match.maxPlayers, tries_per_player: 0, maps_ids: match.mapsIds || '', client_version: match.clientVersion,
    admin: profile(match.admin), players: match.players.map(user), rounds: match.rounds || [] };
}

// The rounds a creation asks for, "map_ids[i]" as "map:map seed:coins seed", in index order.
function createdRounds(fields) {
  const rounds = [];
  for (const [k, v] of fields) {
    const m = /^map_ids\[(\d+)\]$/.exec(k);
    if (!m) continue;
    const [mapId, mapSeed, coinsSeed] = v.split(':').map(Number);
    rounds[Number(m[1])] = { id: Number(m[1]) + 1, status: 'waiting', map_id: mapId || 0, map_seed: mapSeed || 0,
      coins_seed: coinsSeed || 0, round_data: '', metadata: [] };
  }
  return rounds.filter((r) => r);
}

// "12,7" from the form's map_ids[i] = "id:seed:coins".
function mapIdsOf(fields) {
  const ids = [];
  for (let i = 0; field(fields, 'map_ids[' + i + ']') !== undefined; ++i) ids.push(field(fields, 'map_ids[' + i + ']').split(':')[0]);
  return ids.join(',');
}

function removePlayers(match, fields) {
  const ids = (field(fields, 'remove_players') || '').split(',').filter((x) => x !== '').map(Number);
  match.players = match.players.filter((id) => !ids.includes(id));
}

// The stateful answer of an operation on a known match, or undefined for the fixed records.
function matchPayload(path, fields, uid) {
  if (path === 'match/create') {
    const match = { id: nextMatchId++, name: field(fields, 'name') || 'Room', status: 'waiting',
      code: 'M' + nextMatchId, players: [uid], admin: uid, round: -1, traces: new Map(), computed: null,
      viewed: [], maxPlayers: Number(field(fields, 'max_players') || '4'),
      clientVersion: Number(field(fields, 'client_version') || '0'), isPublic: field(fields, 'is_public') === '1',
      isCompetitive: field(fields, 'is_competitive') === '1', mapsIds: mapIdsOf(fields),
      rounds: createdRounds(fields) };
    matches.set(match.id, match);
    return { match: matchRecord(match) };
  }
  if (path === 'matchmaking/get_public') {
    // The public matches made so far, of every client version (the client keeps its own).
    const listed = [...matches.values()].filter((m) => m.isPublic);
    if (listed.length === 0) return undefined;
    if (field(fields, 'order') !== 'asc') listed.reverse();
    const offset = Number(field(fields, 'offset') || '0');
    const limit = Number(field(fields, 'limit') || '10');
    return { public_matches: listed.slice(offset, offset + limit).map(matchRecord) };
  }
  if (path === 'match/join') {
    const match = [...matches.values()].find((m) => m.code === field(fields, 'invite_code'));
    if (!match) return undefined;
    if (!match.players.includes(uid)) match.players.push(uid);
    emitToMatch(match, 'PlayerJoinMatch', user(uid));
    return { match: matchRecord(match) };
  }
  const match = matches.get(Number(field(fields, 'match_id')));
  if (!match) return undefined;
  switch (path) {
    case 'match/get_players':
      return { players: match.players.map(user) };
    case 'round/start_next':
      removePlayers(match, fields);
      match.round += 1;
      match.status = 'playing';
      match.traces = new Map();
      match.computed = null;
      match.viewed = [];
      emitToMatch(match, 'MatchStatusChange', { status: 'playing', roundNum: match.round, roundStatus: 'tracing' });
      return { players: match.players.map(user) };
    case 'round/send_trace': {
      const succeeded = field(fields, 'succeeded') === '1';
      match.traces.set(uid, { trace: field(fields, 'trace') || '', succeeded });
      emitToMatch(match, 'NewTraceAdded', { id_player: uid, all_done: match.traces.size >= match.players.length,
        succeeded, slug_seed: field(fields, 'slug_seed') || '' });
      return null;
    }
    case 'round/compute':
      removePlayers(match, fields);
      return { traces: [...match.traces.entries()].filter(([id]) => match.players.includes(id))
        .map(([id, t], i) => ({ id: i + 1, player_id: id, trace: t.trace })) };
    case 'round/send_computed': {
      let metadata = { round_outcome: 'Regular', round_metadata: [] };
      try { metadata = JSON.parse(field(fields, 'round_metadata') || ''); } catch (e) { /* kept as default */ }
      match.computed = { round_data: field(fields, 'round_data') || '', metadata };
      emitToMatch(match, 'MatchStatusChange', { status: 'playing', roundNum: match.round, roundStatus: 'viewing' });
      return null;
    }
    case 'round/get_computed':
      return { players: match.players.map(user),
        round: { id: match.round + 1, status: 'viewing', map_id: (match.rounds[match.round] || {}).map_id || 0,
          map_seed: (match.rounds[match.round] || {}).map_seed || 0,
          coins_seed: (match.rounds[match.round] || {}).coins_seed || 0,
          round_data: match.computed ? match.computed.round_data : '', metadata: [] },
        round_metadata: match.computed ? match.computed.metadata : { round_outcome: 'Regular', round_metadata: [] },
        winner: match.admin };
    case 'round/viewed':
      if (!match.viewed.includes(uid)) match.viewed.push(uid);
      emitToMatch(match, 'RoundViewed', { id_player: uid, all_done: match.viewed.length >= match.players.length,
        succeeded: true, slug_seed: '' });
      return null;
    case 'match/leave':
      // The host leaving a match under way ends it for everyone.
      if (uid === match.admin && match.status === 'playing') {
        match.status = 'aborted';
        emitToMatch(match, 'MatchAbortByAdmin', 'the host left the match');
      } else {
        emitToMatch(match, 'PlayerLeaveMatch', user(uid));
      }
      match.players = match.players.filter((id) => id !== uid);
      return null;
    default:
      return undefined;
  }
}

// The player id inside an application token, or '' when it does not decrypt with the key.
function decryptToken(token, iv) {
  if (!/^[a-z0-9]{16}$/.test(iv)) return '';
  try {
    const d = crypto.createDecipheriv('aes-256-cbc', Buffer.from(appKey, 'ascii'), Buffer.from(iv, 'ascii'));
    const id = Buffer.concat([d.update(Buffer.from(token, 'base64')), d.final()]).toString('ascii');
    return /^[\x21-\x7e]+$/.test(id) ? id : '';
  } catch (e) {
    return '';
  }
}

// The worlds the game ships with, as the service would list them (the same record shape).
function shippedWorlds() {
  try {
    const data = JSON.parse(fs.readFileSync(require('path').join(__dirname, '../../assets/GameData.json'), 'utf8'));
    return Array.isArray(data.gameWorlds) ? data.gameWorlds : [];
  } catch (e) {
    return [];
  }
}

function parseForm(body) {
  if (!body) return [];
  return body.split('&').map((pair) => {
    const eq = pair.indexOf('=');
    const k = eq < 0 ? pair : pair.slice(0, eq);
    const v = eq < 0 ? '' : pair.slice(eq + 1);
    const dec = (s) => decodeURIComponent(s.replace(/\+/g, ' '));
    return [dec(k), dec(v)];
  });
}

function field(fields, name) {
  const f = fields.find((p) => p[0] === name);
  return f ? f[1] : undefined;
}

function envelope(status, payload, code = '', message = '', failurePayload = null) {
  return JSON.stringify({ status, code, message, payload, failurePayload });
}

// Each user's coins and worlds; the service, not the client, decides whether a purchase is paid for.
const wallets = new Map(); // user id -> {coins, worlds, name, slugs}
const WORLD_PRICE = 5000;
const startCoins = Number(arg('--start-coins', '120'));
// Every new user starts with two slugs of their own (ids unique across users).
let nextSlugId = 100;
const starterSlug = (seed) => ({ id: nextSlugId++, name: '', seed, meta_data: '0:0:0:0:0:0:0' });
function wallet(id) {
  if (!wallets.has(id)) {
    wallets.set(id, { coins: startCoins, worlds: [1], name: 'PLAYER' + id,
      slugs: [starterSlug('1:1:1'), starterSlug('2:2:2')] });
  }
  return wallets.get(id);
}
const profile = (id) => ({ id, name: wallet(id).name, room_name: '', is_online: true, coins: wallet(id).coins, xp: wallet(id).xp || 40,
  owned_worlds_id: wallet(id).worlds.slice(), slugs: wallet(id).slugs.map((s) => Object.assign({}, s)),
  hasDefaultName: false });

// "profile/update" with key "name": a name is the user's own unless another user holds it.
function updateProfile(fields, userId) {
  const key = field(fields, 'key');
  const value = String(field(fields, 'value') || '').trim();
  if (key !== 'name') return ['KO', null, 'PROFILE-UNKNOWN-KEY', 'Only the name can be changed'];
  if (!value || value.length > 20) return ['KO', null, 'PROFILE-INVALID-NAME', 'Invalid name'];
  for (const [other, w] of wallets) {
    if (other !== userId && w.name.toUpperCase() === value.toUpperCase()) {
      return ['KO', null, 'PROFILE-NAME-TAKEN', 'Name already taken'];
    }
  }
  wallet(userId).name = value;
  return ['OK', { profile: profile(userId) }, '', ''];
}

// "slug/update" on a slug the user owns: one level up, one stat raised by one, the seed kept,
// and the price of the level paid from the user's coins. Other slug ids get the fixed record.
const SLUG_UPGRADE_COSTS = [200, 500, 1000];
function metaOf(text) {
  const parts = String(text || '0:0:0:0:0:0:0').split(':').map(Number);
  return parts.length === 7 && parts.every((n) => Number.isInteger(n) && n >= 0) ? parts : null;
}
function updateSlug(fields, userId) {
  const w = wallet(userId);
  const slug = w.slugs.find((s) => s.id === Number(field(fields, 'slug_id')));
  if (!slug) return null;
  const before = metaOf(slug.meta_data);
  const after = metaOf(field(fields, 'meta_data'));
  const cost = Number(field(fields, 'cost'));
  if (!before || !after) return ['KO', null, 'SLUG-UPDATE-INVALID', 'Invalid meta data'];
  if (before[0] >= SLUG_UPGRADE_COSTS.length) return ['KO', null, 'SLUG-UPDATE-MAXED', 'The slug is at its top level'];
  const raised = after.slice(1).reduce((n, v, i) => n + (v - before[i + 1]), 0);
  const oneUp = after.slice(1).every((v, i) => v === before[i + 1] || v === before[i + 1] + 1);
  if (after[0] !== before[0] + 1 || raised !== 1 || !oneUp || field(fields, 'seed') !== slug.seed) {
    return ['KO', null, 'SLUG-UPDATE-INVALID', 'One level and one stat at a time'];
  }
  if (cost !== SLUG_UPGRADE_COSTS[before[0]]) {
    return ['KO', null, 'SLUG-UPDATE-WRONG-COST', 'This level costs ' + SLUG_UPGRADE_COSTS[before[0]]];
  }
  if (w.coins < cost) return ['KO', null, 'SLUG-UPDATE-NOT-ENOUGH-COINS', 'Not enough coins'];
  w.coins -= cost;
  slug.meta_data = field(fields, 'meta_data');
  return ['OK', { slug: Object.assign({}, slug), tot_coins: w.coins }, '', ''];
}

// "world/unlock": the price is the service's own, and the user must have the coins.
function unlockWorld(fields, userId) {
  const worldId = Number(field(fields, 'world_id'));
  const cost = Number(field(fields, 'coins_cost'));
  const w = wallet(userId);
  if (!Number.isInteger(worldId) || worldId < 1) return ['KO', null, 'WORLD-UNKNOWN', 'Unknown world'];
  if (w.worlds.includes(worldId)) return ['KO', null, 'WORLD-OWNED', 'World already owned'];
  if (cost !== WORLD_PRICE) return ['KO', null, 'WORLD-WRONG-COST', 'The world costs ' + WORLD_PRICE];
  if (w.coins < cost) return ['KO', null, 'NOT-ENOUGH-COINS', 'Not enough coins'];
  w.coins -= cost;
  w.worlds.push(worldId);
  return ['OK', user(userId), '', ''];
}
const user = (id) => ({ id, profile: profile(id) });

// "event/play": the whole tournament with its recorded rounds, only under its own instance id.
function playTournament(fields) {
  const id = Number(field(fields, 'event_instance_id'));
  if (!tournament || id !== tournament.id) return ['KO', null, 'EVENT-UNKNOWN', 'No tournament ' + id];
  return ['OK', tournament, '', ''];
}

// "event/send": the service takes a result only for the tournament on offer (never for id 0), with
// whole non-negative gains and a recorded drawing for rounds of that tournament; the gains go to
// the user and the answer holds the new totals.
function tournamentUpload(fields, userId) {
  const id = Number(field(fields, 'event_instance_id'));
  if (!tournament || !Number.isInteger(id) || id === 0 || id !== tournament.id) {
    return ['KO', null, 'EVENT-UNKNOWN', 'No tournament ' + field(fields, 'event_instance_id')];
  }
  const xp = Number(field(fields, 'xp_gain'));
  const coins = Number(field(fields, 'coins_gain'));
  if (!Number.isInteger(xp) || !Number.isInteger(coins) || xp < 0 || coins < 0) {
    return ['KO', null, 'EVENT-BAD-SCORE', 'Gains must be whole and not negative'];
  }
  let data = null;
  try { data = JSON.parse(field(fields, 'event_data') || ''); } catch (e) { data = null; }
  const mapIds = tournament.maps.map((m) => m.id);
  const maps = data && Array.isArray(data.maps) ? data.maps : null;
  if (!maps || maps.length === 0 || maps.length > mapIds.length ||
      maps.some((m) => !mapIds.includes(m.id) || typeof m.track_data !== 'string' || m.track_data === '')) {
    return ['KO', null, 'EVENT-BAD-DATA', 'The rounds do not belong to tournament ' + id];
  }
  const w = wallet(userId);
  w.coins += coins;
  w.xp = (w.xp || 40) + xp;
  return ['OK', { id, name: tournament.game_event.name, coins: w.coins, xp: w.xp }, '', ''];
}

// "slug/buy-egg": the egg's price is the service's own; the new slug is the user's for good.
function buyEgg(fields, userId) {
  const worldId = Number(field(fields, 'egg_id'));
  const w = wallet(userId);
  const world = shippedWorlds().find((x) => x.id === worldId);
  const egg = world && Array.isArray(world.eggs) ? world.eggs[0] : null;
  if (!egg) return ['KO', null, 'BUY-EGG-UNKNOWN', 'Unknown egg'];
  if (!w.worlds.includes(worldId)) return ['KO', null, 'BUY-EGG-WORLD-LOCKED', 'The world is locked'];
  const cost = Number(egg.cost);
  if (w.coins < cost) return ['KO', null, 'BUY-EGG-NOT-ENOUGH-COINS', 'BUY-EGG-NOT-ENOUGH-COINS'];
  const pick = (list) => {
    const ids = String(list || '1').split(',').filter((x) => x !== '');
    return ids[w.slugs.length % ids.length];
  };
  const slug = { id: nextSlugId++, name: '', seed: [pick(egg.heads), pick(egg.bodies), pick(egg.screams)].join(':'),
    meta_data: '' };
  w.coins -= cost;
  w.slugs.push(slug);
  return ['OK', { slug, tot_coins: w.coins }, '', ''];
}

// The payload of each operation when nothing is scripted.
function defaultPayload(path, fields, req) {
  switch (path) {
    case 'app_id/login':
      return { id: req.newUser, email_verified: false, profile: profile(req.newUser),
        socket_server: `${tlsCert ? 'wss' : 'ws'}://127.0.0.1:${server.address().port}/`,
        game_stats: loginStats(), admin: false };
    case 'profile':
      return { profile: Object.assign(profile(sessionUser(req)), { room_name: req.headers.cookie || '' }) };
    case 'round/start_next':
    case 'match/get_players':
      return { players: [user(7), user(8)] };
    case 'match/join':
    case 'match/create':
      return { match: { id: 55, name: field(fields, 'name') || 'Room', status: 'waiting', invite_code: 'ABC123',
        players_num: 1, max_players: 4, tries_per_player: 0, maps_ids: '', client_version: 10000,
        admin: profile(7), players: [user(7)], rounds: [] } };
    case 'round/compute':
      return { traces: [{ id: 1, player_id: 7, trace: 'T7' }, { id: 2, player_id: 8, trace: 'T8' }] };
    case 'round/get_computed':
      return { players: [user(7), user(8)], round: { id: 3, status: 'viewing', map_id: 4, map_seed: 11,
        coins_seed: 12, round_data: 'DATA', metadata: [] },
        round_metadata: { round_outcome: 'Regular', round_metadata: [] }, winner: 7 };
    case 'matchmaking/get_public':
      return { public_matches: [] };
    case 'event/get-available':
      if (!tournament) return { events_instances: [] };
      return { events_instances: [Object.assign({}, tournament,
        { maps: tournament.maps.map((m) => ({ id: m.id, name: m.name, world_id: m.world_id, map_seed: m.map_seed })) })] };
    case 'slug/buy-egg':
    case 'slug/update':
      return { slug: { id: 9, name: 'Egg', seed: '1:2:3', meta_data: '' }, tot_coins: 80 };
    case 'event/play':
      return { id: 5, event_id: 1, start: '', status: 0, maps: [] };
    case 'event/send':
      return { id: 5, name: 'Cup', coins: 10, xp: 20 };
    case 'world/get-all':
      return { worlds_version: 3, game_worlds: shippedWorlds() };
    case 'news/get':
      return { news_version: 2, news };
    default:
      return {};
  }
}

function answerApi(req, res, path, body) {
  const fields = parseForm(body);
  received.push({ method: req.method, path, contentType: req.headers['content-type'] || '', body, fields,
    cookie: req.headers.cookie || '' });
  const queue = scripts.get(path);
  const step = queue && queue.length ? queue.shift() : null;
  if (step && step.silence) return; // the client's own time-out has to end it
  if (step && step.http) {
    res.writeHead(Number(step.http), { 'Content-Type': 'text/plain' });
    return res.end('scripted');
  }
  if (step && step.raw !== undefined) {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    return res.end(step.raw);
  }
  const headers = { 'Content-Type': 'application/json' };
  if (path === 'app_id/login') {
    let userId = 0;
    if (appKey) {
      const playerId = decryptToken(field(fields, 'appid_token') || '', field(fields, 'iv') || '');
      if (!playerId) {
        res.writeHead(200, headers);
        return res.end(envelope('KO', null, 'LOGIN-INVALID-TOKEN', 'the token does not decrypt with the key'));
      }
      if (!players.has(playerId)) players.set(playerId, nextUserId++);
      userId = players.get(playerId);
    } else {
      userId = nextUserId++;
    }
    const session = `s${++sessionCounter}`;
    req.newUser = userId;
    sessions.set(session, req.newUser);
    headers['Set-Cookie'] = `session=${session}; Path=/; HttpOnly`;
  }
  res.writeHead(200, headers);
  if (step) {
    let payload = null;
    if (step.payload) payload = JSON.parse(step.payload);
    else if (step.status === 'OK') payload = defaultPayload(path, fields, req);
    const failure = step.failurePayload ? JSON.parse(step.failurePayload) : null;
    return res.end(envelope(step.status, payload, step.code || '', step.message || '', failure));
  }
  if (path === 'world/unlock') {
    const [status, payload, code, message] = unlockWorld(fields, sessionUser(req));
    return res.end(envelope(status, payload, code, message));
  }
  // A result for no tournament at all is refused even when no tournament is set up.
  const noTournament = path === 'event/send' && Number(field(fields, 'event_instance_id') || '0') === 0;
  if (noTournament || (tournament && (path === 'event/play' || path === 'event/send'))) {
    const [status, payload, code, message] =
      path === 'event/play' ? playTournament(fields) : tournamentUpload(fields, sessionUser(req));
    return res.end(envelope(status, payload, code, message));
  }
  if (path === 'slug/buy-egg') {
    const [status, payload, code, message] = buyEgg(fields, sessionUser(req));
    return res.end(envelope(status, payload, code, message));
  }
  if (path === 'profile/update') {
    const [status, payload, code, message] = updateProfile(fields, sessionUser(req));
    return res.end(envelope(status, payload, code, message));
  }
  if (path === 'slug/update') {
    const answer = updateSlug(fields, sessionUser(req));
    if (answer) return res.end(envelope(answer[0], answer[1], answer[2], answer[3]));
  }
  const stateful = matchPayload(path, fields, sessionUser(req));
  res.end(envelope('OK', stateful !== undefined ? stateful : defaultPayload(path, fields, req)));
}

let io = null;

function answerControl(req, res, path, body) {
  const fields = parseForm(body);
  const ok = (obj) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(obj === undefined ? { ok: true } : obj));
  };
  switch (path) {
    case 'script': {
      const step = {};
      for (const [k, v] of fields) step[k] = v;
      const count = Number(step.count || '1');
      const queue = scripts.get(step.path) || [];
      for (let i = 0; i < count; ++i) queue.push(step);
      scripts.set(step.path, queue);
      return ok();
    }
    case 'requests':
      return ok(received);
    case 'news':
      news = JSON.parse(field(fields, 'news') || '[]');
      return ok();
    case 'coins':
      wallet(Number(field(fields, 'user'))).coins = Number(field(fields, 'coins'));
      return ok();
    case 'tournament':
      tournament = JSON.parse(field(fields, 'event') || 'null');
      return ok();
    case 'slugs':
      return ok(wallet(Number(new URL(req.url, 'http://x').searchParams.get('user'))).slugs);
    case 'name':
      wallet(Number(field(fields, 'user'))).name = field(fields, 'name') || '';
      return ok();
    case 'wallet':
      return ok(Object.assign({}, wallet(Number(field(fields, 'user')))));
    case 'emit': {
      const event = field(fields, 'event');
      const text = field(fields, 'payload') || '';
      const value = field(fields, 'raw') === '1' ? text : JSON.parse(text);
      io.emit(event, value);
      return ok();
    }
    case 'disconnect':
      io.disconnectSockets(true);
      return ok();
    case 'drop':
      for (const [, s] of io.of('/').sockets) s.conn.close();
      return ok();
    case 'sockets':
      return ok([...io.of('/').sockets.values()].map((s) => Object.assign({}, s.handshake.query,
        { cookie: s.handshake.headers.cookie || '' })));
    case 'nopong':
      // The engine pings on its own timer; stopping it makes the client's heartbeat run out.
      for (const [, s] of io.of('/').sockets) {
        clearTimeout(s.conn.pingIntervalTimer);
        s.conn.schedulePing = () => {};
        s.conn.resetPingTimeout = () => {};
      }
      return ok();
    default:
      res.writeHead(404);
      return res.end();
  }
}

const tlsCert = arg('--tls-cert', '');
const tlsKey = arg('--tls-key', '');
const handler = (req, res) => {
  let body = '';
  req.setEncoding('utf8');
  req.on('data', (chunk) => { body += chunk; });
  req.on('end', () => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname.startsWith('/api/1.0/')) return answerApi(req, res, url.pathname.slice(9), body);
    if (url.pathname.startsWith('/control/')) return answerControl(req, res, url.pathname.slice(9), body);
    res.writeHead(404);
    res.end();
  });
};
// With a certificate the same routes are served over TLS (https and wss).
const server = tlsCert
  ? https.createServer({ cert: fs.readFileSync(tlsCert), key: fs.readFileSync(tlsKey) }, handler)
  : http.createServer(handler);

io = new Server(server, { pingInterval, pingTimeout, transports: ['websocket'] });
// The channel's user id must be the user of the REST session whose cookie the upgrade carries;
// without a key (the older tests) a connection without a cookie is let in.
io.use((socket, next) => {
  const m = /(?:^|;\s*)session=([^;]+)/.exec(socket.handshake.headers.cookie || '');
  const userId = Number(socket.handshake.query.userId);
  if (m) return sessions.get(m[1]) === userId ? next() : next(new Error('session and user do not match'));
  return appKey ? next(new Error('no session')) : next();
});
// A player whose last channel closes while a match of theirs is being played is reported to the
// others as gone (they stay listed: only the host's kick removes them).
io.on('connection', (socket) => {
  socket.on('disconnect', () => {
    const userId = Number(socket.handshake.query.userId);
    const stillThere = [...io.of('/').sockets.values()].some((s) => Number(s.handshake.query.userId) === userId);
    if (stillThere) return;
    for (const match of matches.values())
      if (match.status === 'playing' && match.players.includes(userId)) emitToMatch(match, 'PlayerLeaveMatch', user(userId));
  });
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`PORT ${server.address().port}\n`);
});

// Ends with its parent: a test that dies leaves no server behind.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
process.on('SIGTERM', () => process.exit(0));
