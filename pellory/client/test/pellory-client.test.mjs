// The library's logic, fed with frames recorded from a running service
// (test/frames/), through a fake WebSocket: `node --test`.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {connect, crc32, decodeBase64Into, EventAssembler, PelloryClient} from '../pellory-client.js';
import {FakeNetwork, incoming, recorded, tinyService, until} from './fake_socket.mjs';

const PORT = 23490;

/** A client connected to a tiny service on a fake network, and everything it emitted. */
async function connected(options = {}, service = tinyService()) {
  const network = new FakeNetwork();
  network.listen(PORT, service);
  const client = await connect({WebSocket: network.WebSocket, reconnectDelays: [5], ...options});
  const seen = {event: [], error: [], selectedView: [], displayChanged: [], frame: [], state: [],
                subscriptions: []};
  for (const type of Object.keys(seen)) client.on(type, (value) => seen[type].push(value));
  const socket = network.sockets.at(-1);
  return {network, client, seen, socket, service};
}

function feed(socket, frames) {
  for (const frame of frames) socket.deliver(frame);
}

/** A frame's "SnapManagerEvent" fields changed by `change(fields)`. */
function changed(frame, change) {
  const message = JSON.parse(frame);
  change(message.params.params);
  return JSON.stringify(message);
}

const snapshot = incoming(recorded('snapshot')).filter((f) => f.includes('SnapManagerEvent'));
const compare = incoming(recorded('picture_compare')).filter((f) => f.includes('SnapManagerEvent'));
const selected = incoming(recorded('selected_view')).filter((f) => f.includes('SelectedView'));

describe('a recorded snapshot event', () => {
  it('comes in several chunks, as the service cuts them', () => {
    assert.ok(snapshot.length >= 3, `${snapshot.length} frames`);
  });

  it('is rebuilt byte for byte: the length and CRC-32 the event states match', async () => {
    const {socket, seen} = await connected();
    feed(socket, snapshot);
    assert.equal(seen.error.length, 0, seen.error.map((e) => e.message).join());
    assert.equal(seen.event.length, 1);
    const event = seen.event[0];
    assert.equal(event.code, 'Snapshot');
    assert.equal(event.data.length, event.record.Data.Length);
    assert.equal(crc32(event.data).toString(16).padStart(8, '0'), event.record.Data.CRC32.toLowerCase());
    assert.deepEqual(event.checks, [{length: 'ok', crc32: 'ok'}]);
    assert.equal(event.index, event.record.Index);
    assert.equal(event.time, event.record.Time);
    assert.equal(event.channel, event.record.Channel);
    assert.equal(event.deviceId, event.document.params.info.DeviceID);
    // The event text is kept exactly as it came.
    assert.equal(event.text, JSON.parse(snapshot[0]).params.params.event);
  });

  it('is rebuilt the same when its chunks are cut at other places', () => {
    // Chunks whose ends split Base64 groups: the decoder carries the rest.
    const fields = snapshot.map((f) => JSON.parse(f).params.params);
    const text = fields.slice(1).map((f) => f.buffer).join('');
    const total = fields[0].totalLength;
    const events = [];
    const assembler = new EventAssembler((e) => events.push(e), (e) => assert.fail(e.message));
    assembler.receive(fields[0]);
    for (let at = 0; at < text.length; at += 9999) {
      const buffer = text.slice(at, at + 9999);
      const last = at + 9999 >= text.length;
      assembler.receive({buffer, totalLength: total, code: 'Snapshot',
                         bufferLengtn: buffer.length + (last ? 1 : 0)});
    }
    assert.equal(events.length, 1);
    assert.deepEqual(events[0].checks, [{length: 'ok', crc32: 'ok'}]);
  });
});

describe('an event that does not fit is dropped, reported, and the next one starts clean', () => {
  const lastChunk = snapshot.length - 1;
  const cases = [
    ['a chunk whose "bufferLengtn" disagrees with its buffer', 1, (f) => { f.bufferLengtn -= 4; }],
    ['a last chunk that does not count the terminator', lastChunk, (f) => { f.bufferLengtn -= 1; }],
    ['a chunk whose "totalLength" disagrees with the event', 1, (f) => { f.totalLength += 4; }],
    ['a chunk of another code', 1, (f) => { f.code = 'Other'; }],
    ['a chunk that is no Base64', 1, (f) => { f.buffer = '*' + f.buffer.slice(1); }],
    ['chunks covering more than "totalLength"', lastChunk, (f) => { f.buffer += 'AAAA'; f.bufferLengtn += 4; }],
  ];
  for (const [name, index, change] of cases) {
    it(name, async () => {
      const {socket, seen} = await connected();
      const frames = snapshot.slice();
      frames[index] = changed(frames[index], change);
      feed(socket, frames);
      assert.equal(seen.event.length, 0);
      assert.equal(seen.error.length, 1, seen.error.map((e) => e.message).join('\n'));
      assert.equal(seen.error[0].kind, 'event');
      feed(socket, snapshot);
      assert.equal(seen.event.length, 1);
      assert.equal(seen.error.length, 1);
      assert.deepEqual(seen.event[0].checks, [{length: 'ok', crc32: 'ok'}]);
    });
  }

  it('an event message whose "totalLength" is no length', async () => {
    const {socket, seen} = await connected();
    for (const bad of ['80073', -5, 1.5, 6]) {
      const frames = snapshot.slice();
      frames[0] = changed(frames[0], (f) => { f.totalLength = bad; });
      feed(socket, frames);
    }
    assert.equal(seen.event.length, 0);
    assert.equal(seen.error.length, 4, seen.error.map((e) => e.message).join('\n'));
    feed(socket, snapshot);
    assert.equal(seen.event.length, 1);
  });

  it('a chunk missing: the next event message drops the incomplete one', async () => {
    const {socket, seen} = await connected();
    feed(socket, snapshot.slice(0, -1));
    feed(socket, snapshot);
    assert.equal(seen.error.length, 1);
    assert.match(seen.error[0].message, /new event began/);
    assert.equal(seen.event.length, 1);
  });

  it('an event whose stated CRC-32 does not match', async () => {
    const {socket, seen} = await connected();
    const frames = snapshot.slice();
    frames[0] = changed(frames[0], (f) => {
      const document = JSON.parse(f.event);
      const data = document.params.info.Events[0].Data;
      data.CRC32 = (parseInt(data.CRC32, 16) ^ 1).toString(16).padStart(8, '0');
      f.event = JSON.stringify(document);
    });
    feed(socket, frames);
    assert.equal(seen.event.length, 0);
    assert.equal(seen.error.length, 1);
    assert.match(seen.error[0].message, /CRC-32/);
    assert.deepEqual(seen.error[0].event.checks, [{length: 'ok', crc32: 'failed'}]);
  });

  it('an event cut by a disconnect; after the reconnect the next event is whole', async () => {
    const {network, socket, seen, client} = await connected();
    feed(socket, snapshot.slice(0, 2));
    socket.drop();
    assert.equal(seen.error.length, 1);
    assert.match(seen.error[0].message, /connection ended/);
    await until(() => client.state === 'open', 'the reconnect');
    feed(network.sockets.at(-1), snapshot.slice(1));  // the rest of the cut event: not taken
    feed(network.sockets.at(-1), snapshot);
    assert.equal(seen.event.length, 1);
    assert.deepEqual(seen.event[0].checks, [{length: 'ok', crc32: 'ok'}]);
    client.close();
  });
});

describe('a recorded picture-compare event', () => {
  it('gives its pictures in "ImageInfo" order, each checked', async () => {
    const {socket, seen} = await connected();
    feed(socket, compare);
    assert.equal(seen.error.length, 0, seen.error.map((e) => e.message).join());
    assert.equal(seen.event.length, 1);
    const event = seen.event[0];
    const info = event.record.Data.ImageInfo;
    assert.equal(event.code, 'CitizenPictureCompare');
    assert.equal(event.data, null);
    assert.equal(event.pictures.length, info.length);
    assert.ok(info.length >= 2);
    event.pictures.forEach((picture, i) => {
      assert.equal(picture.length, info[i].Length);
      assert.equal(crc32(picture), parseInt(info[i].CRC32, 16));
    });
    assert.equal(event.similarity, event.record.Data.Similarity);
  });

  it('a picture that disagrees with its "totalLength" drops the event', async () => {
    const {socket, seen} = await connected();
    const frames = compare.slice();
    frames[1] = changed(frames[1], (f) => { f.totalLength += 4; });
    feed(socket, frames);
    assert.equal(seen.event.length, 0);
    assert.equal(seen.error.length, 1);
    feed(socket, compare);
    assert.equal(seen.event.length, 1);
  });
});

describe('other messages', () => {
  it('"SelectedView" between the chunks of an event leaves the event whole', async () => {
    const {socket, seen} = await connected();
    assert.ok(selected.length >= 1);
    feed(socket, [snapshot[0], selected[0], snapshot[1], selected.at(-1), ...snapshot.slice(2)]);
    assert.equal(seen.selectedView.length, 2);
    assert.deepEqual(Object.keys(seen.selectedView[0]).sort(),
                     ['nodeIndex', 'preNodeIndex', 'preViewIndex', 'viewIndex', 'winID']);
    assert.equal(seen.event.length, 1);
    assert.equal(seen.error.length, 0);
  });

  it('every frame is given as it came, with its size', async () => {
    const {socket, seen} = await connected();
    feed(socket, [snapshot[0]]);
    const frame = seen.frame.at(-1);
    assert.equal(frame.text, snapshot[0]);
    assert.equal(frame.size, Buffer.byteLength(snapshot[0]));
    assert.equal(frame.direction, 'in');
  });

  it('a binary frame (text that is no UTF-8) is read in the host\'s code page', async () => {
    const {socket, seen} = await connected();
    const text = '{ "event" : "SelectedView", "params" : { "name" : "Caf\u00e9" } }\n';
    socket.deliver(new Uint8Array(Buffer.from(text, 'latin1')).buffer);
    assert.equal(seen.frame.at(-1).text, text);
    assert.equal(seen.frame.at(-1).binary, true);
    assert.equal(seen.selectedView[0].name, 'Caf\u00e9');
  });
});

describe('calls', () => {
  it('resolve with the result of the styled reply, and pair request and reply', async () => {
    const {client, seen} = await connected();
    assert.equal(await client.subscribe(0, 'All'), true);
    const [request, reply] = seen.frame;
    assert.equal(request.direction, 'out');
    assert.equal(reply.id, request.id);
    assert.equal(reply.method, 'SubscribeEvent');
    assert.ok(reply.roundTripMs >= 0);
    assert.match(reply.text, /\n {3}"result" : true/);
  });

  it('reject with the service\'s code and message', async () => {
    const {client} = await connected();
    await assert.rejects(client.call('Nope'), {kind: 'service', code: -32601, serviceMessage: 'Method not found'});
  });

  it('a reply that arrives after its time-out is not taken for another call', async () => {
    const {client, socket, seen} = await connected();
    await assert.rejects(client.call('Slow', {}, {timeout: 20}), {kind: 'timeout'});
    const id = JSON.parse(socket.sent.at(-1)).id;
    socket.deliver(JSON.stringify({id, result: 'late'}));
    assert.equal(seen.frame.at(-1).late, true);
    assert.deepEqual(await client.attachments(), []);
  });

  it('every pending call is rejected when the connection ends', async () => {
    const {client, socket} = await connected({reconnect: false});
    const calls = [client.call('Slow'), client.call('Slow', {}, {timeout: 60000})];
    socket.drop(1008);
    for (const call of calls) await assert.rejects(call, {kind: 'disconnected', closeCode: 1008});
    await assert.rejects(client.call('host.attachments'), {kind: 'disconnected'});
  });
});

describe('finding the service', () => {
  it('tries the nine ports in order, past listeners that are no service', async () => {
    const network = new FakeNetwork();
    network.hold(PORT);           // a listener that never completes a handshake
    network.listen(PORT + 2, tinyService());
    const client = await connect({WebSocket: network.WebSocket, timeout: 30});
    assert.equal(client.port, PORT + 2);
    assert.deepEqual(network.sockets.map((s) => Number(new URL(s.url).port)), [PORT, PORT + 1, PORT + 2]);
    client.close();
  });

  it('rejects with what each port answered', async () => {
    const network = new FakeNetwork();
    network.hold(PORT + 4);
    const failure = await connect({WebSocket: network.WebSocket, timeout: 30}).catch((e) => e);
    assert.equal(failure.kind, 'connect');
    assert.equal(failure.attempts.length, 9);
    assert.match(failure.attempts[4].answer, /no web-socket handshake within 30 ms/);
    assert.match(failure.attempts[0].answer, /no web socket/);
  });

  it('says what is missing when there is no WebSocket', () => {
    const saved = globalThis.WebSocket;
    globalThis.WebSocket = undefined;
    try {
      assert.throws(() => new PelloryClient({}), /WebSocket/);
    } finally {
      globalThis.WebSocket = saved;
    }
  });
});

describe('reconnection', () => {
  it('subscribes again exactly what was subscribed, checked against host.attachments', async () => {
    const {network, client, seen} = await connected();
    await client.subscribe(0, 'All');
    await client.subscribe(1, 'Snapshot');
    await client.subscribe(1, 'CitizenPictureCompare');
    await client.unsubscribe(1, 'Snapshot');
    network.stop(PORT);  // the service goes ...
    await until(() => client.state === 'reconnecting', 'reconnecting');
    network.listen(PORT + 3, tinyService());  // ... and comes back on another port
    await until(() => seen.subscriptions.length === 1, 'the subscriptions checked');
    assert.equal(client.port, PORT + 3);
    assert.equal(seen.subscriptions[0].ok, true);
    assert.deepEqual(await client.attachments(), [{deviceId: 0, channel: 0, event: 'All'},
                                                  {deviceId: 0, channel: 1, event: 'CitizenPictureCompare'}]);
    assert.deepEqual(seen.state.map((s) => s.state).filter((s, i, all) => s !== all[i - 1]),
                     ['reconnecting', 'open']);
    client.close();
  });

  it('mends a doubled attachment', async () => {
    const service = tinyService();
    const {network, client, seen} = await connected({}, service);
    await client.subscribe(2, 'All');
    network.stop(PORT);
    network.listen(PORT, tinyService({subscribeDoubles: true}));
    await until(() => seen.subscriptions.length === 1, 'the subscriptions checked');
    assert.equal(seen.subscriptions[0].ok, true);
    assert.deepEqual(await client.attachments(), [{deviceId: 0, channel: 2, event: 'All'}]);
    client.close();
  });

  it('waits 1, 2, 4 ... 10 s between attempts by default', async () => {
    const network = new FakeNetwork();
    network.listen(PORT, tinyService());
    const client = await connect({WebSocket: network.WebSocket, timeout: 5});
    const delays = [];
    client.on('state', (s) => s.state === 'reconnecting' && delays.push(s.delay));
    const realSetTimeout = globalThis.setTimeout;
    // Every wait of the backoff passes at once; the probes' own timers stay.
    globalThis.setTimeout = (fn, ms) => realSetTimeout(fn, ms >= 1000 ? 0 : ms);
    try {
      network.stop(PORT);
      await until(() => delays.length >= 7, 'seven attempts');
    } finally {
      globalThis.setTimeout = realSetTimeout;
    }
    client.close();
    assert.deepEqual(delays.slice(0, 7), [1000, 2000, 4000, 8000, 10000, 10000, 10000]);
  });

  it('reconnectNow() reconnects at once and subscribes again', async () => {
    const {client, network, seen} = await connected({reconnectDelays: [60000]});
    await client.subscribe(3, 'All');
    client.reconnectNow();
    await until(() => seen.subscriptions.length === 1, 'the subscriptions checked', 1000);
    assert.equal(network.sockets.length, 2);
    assert.deepEqual(await client.attachments(), [{deviceId: 0, channel: 3, event: 'All'}]);
    client.close();
  });

  it('close() stops for good', async () => {
    const {client, network, seen} = await connected();
    client.close();
    assert.equal(client.state, 'closed');
    await new Promise((r) => setTimeout(r, 20));
    assert.equal(network.sockets.length, 1);
    assert.equal(seen.state.at(-1).state, 'closed');
  });

  it('base64: decodes whole groups, refuses what is none', () => {
    const target = new Uint8Array(8);
    assert.equal(decodeBase64Into('AAEC', target, 0), 3);
    assert.equal(decodeBase64Into('AwQ=', target, 3), 2);
    assert.equal(decodeBase64Into('BQ==', target, 5), 1);
    assert.deepEqual([...target.subarray(0, 6)], [0, 1, 2, 3, 4, 5]);
    for (const bad of ['AAE', 'AA=A', '\u00e9AAA', 'AAAAAAAAAAAAAAAA']) {
      assert.equal(decodeBase64Into(bad, target, 0), -1, bad);
    }
  });
});
