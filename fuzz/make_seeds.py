#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the system's documented
examples: requests, device replies, events and display scenarios. Run it
from anywhere; it rewrites fuzz/corpus/<target>/seed-*."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode())


# Published methods, in order of publication: the subscriber's three, then
# the display's five.
METHODS = [("SubscribeEvent", '{"id":1,"params":{"channel":1,"event":"VideoMotion"}}', 2),
           ("UnSubscribeEvent", '{"id":2,"params":{"channel":-1,"event":"All"}}', 2),
           ("GetDeviceConfig", '{"id":3,"params":{"deviceID":9,"name":"Encode"}}', 2),
           ("SetSplitNum", '{"id":4,"params":{"num":4}}', 1),
           ("SetFullscreen", '{"id":5,"params":{}}', 0),
           ("ExitFullscreen", '{"id":6}', 0),
           ("SetSplitRowAndCol", '{"id":7,"params":{"row":1,"col":3}}', 2),
           ("OpenPath", '{"id":8,"params":{"path":"C:\\\\Record Files\\\\a b.dav"}}', 1)]
for index, (name, request, count) in enumerate(METHODS):
    write("method_request", name, bytes([index, count]) + request.encode())
write("method_request", "real-and-big", bytes([6, 2]) + b'{"params":{"row":2.9,"col":1e300}}')
write("method_request", "unsigned", bytes([2, 2]) + b'{"params":{"deviceID":4294967295,"name":""}}')

# Device replies: instance, attach, detach, configuration; "\n--\n" apart.
def replies(*parts):
    return b"\n--\n".join(bytes([flags]) + text.encode() for flags, text in parts)

write("device_reply", "documented", replies(
    (0, '{"result":7}'), (0, '{"result":true}'), (0, '{"result":true}'),
    (0, '{"result":true,"params":{"table":{"b":[1,2],"a":"x"}}}')))
write("device_reply", "unterminated", replies(
    (2, '{"result":4294967295}'), (1, '{"result":false}'), (2, ''),
    (1, '{"result":"yes","params":null}')))
write("device_reply", "refused", replies((4, ''), (4, ''), (4, ''), (4, '')))
write("device_reply", "odd-results", replies(
    (0, '{"result":-1}'), (0, '[1]'), (0, '{"result":2.5e9}'), (0, '{"result":[],"params":{}}')))

# Device events: length kind, four length bytes, text, NUL, data.
def event(kind, length, text, data=b""):
    return bytes([kind]) + struct.pack("<I", length & 0xffffffff) + text.encode() + b"\0" + data

MOTION = '{"params":{"info":{"Events":[{"Code":"VideoMotion"}]}}}'
PICTURES = ('{"params":{"info":{"Events":[{"Code":"CitizenPictureCompare","Data":'
            '{"ImageInfo":[{"Offset":0,"Length":3},{"Offset":3,"Length":4}]}}]}}}')
write("device_event", "motion", event(0, 0, MOTION, bytes(range(40))))
write("device_event", "motion-no-data", event(3, 0, MOTION))
write("device_event", "motion-negative", event(2, 5, MOTION, b"abc"))
write("device_event", "pictures", event(0, 0, PICTURES, bytes(range(7))))
write("device_event", "pictures-outside", event(1, 5, PICTURES.replace('"Offset":3', '"Offset":2147483647'),
                                               bytes(range(7))))
write("device_event", "motion-two-chunks", event(0 | 1 << 2, 0, MOTION, b"\x01\x02\x03"))
write("device_event", "motion-cut-in-a-chunk", event(1 | 2 << 2, 40000, MOTION, b"\xfe"))
write("device_event", "accented", event(0, 0, '{"params":{"info":{"Events":[{"Code":"Caf\u00e9 \u20ac"}]}}}',
                                        b"\x00\xff"))

# Encodings: raw bytes, for Base64 and for the code page.
write("encodings", "ascii", "VideoMotion")
write("encodings", "three-bytes", b"\x00\xff\x7f")
write("encodings", "utf8", "Caf\u00e9 \u20ac \U0001f600")
write("encodings", "ill-formed", b"\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\x28")

# Display scenarios. Every value is taken from the end of the input, so the
# bytes are written in the order they are taken and then reversed.
class Taken:
    def __init__(self):
        self.bytes = []

    def ranged(self, value, low, high):
        span, width = high - low, 0
        while width < 8 and (span >> (8 * width)) > 0:
            width += 1
        raw = value - low
        self.bytes += list(raw.to_bytes(width, "big")) if width else []

    def int32(self, value):
        self.ranged(value, -2**31, 2**31 - 1)

    def data(self):
        return bytes(reversed(self.bytes))


def scenario(count, last_view_id, stop, area, steps):
    taken = Taken()
    taken.int32(count)
    taken.int32(last_view_id)
    taken.ranged(stop, 0, 2)
    if stop == 2 and count > 16:
        taken.ranged(steps[0], 0, 16)
        steps = steps[1:]
    for coordinate in area:
        taken.ranged(0, 0, 3)
        taken.ranged(coordinate, -2000, 2000)
    taken.ranged(1, 0, 15)  # windows delivered
    for step in steps:
        for kind, value, low, high in step:
            if kind == "int":
                taken.int32(value)
            else:
                taken.ranged(value, low, high)
    return taken.data()


def relayout(x, y, w, h):
    return [("r", 1, 0, 17), ("r", x, -100, 100), ("r", y, -100, 100), ("r", w, -2000, 2000),
            ("r", h, -2000, 2000)]


def node_event(kind_index, view_offset):
    words = [("int", 0, 0, 0)] * 26
    return [("r", 9, 0, 17)] + words + [("r", 1, 0, 1), ("r", kind_index, 0, 3), ("r", 1, 0, 1),
                                         ("r", 0, 0, 1), ("r", view_offset, 0, 50),
                                         ("r", 4, 0, 11)]


write("display_input", "nine-nodes", scenario(9, 100, 0, [0, 0, 800, 600], [
    [("r", 13, 0, 17), ("r", 4, 0, 17)], relayout(0, 0, 400, 300), [("r", 2, 0, 17), ("r", 3, -2, 17),
                                                                    ("int", 0, 0, 0)]]))
write("display_input", "views-around-zero", scenario(4, -2, 0, [0, 0, 800, 600], [relayout(100, 0, 800, 600)]))
write("display_input", "huge-count-ids-run-out", scenario(2**31 - 1, 0, 2, [0, 0, 800, 600], [2,
    relayout(0, 0, 800, 600), relayout(0, 0, 800, 600)]))
write("display_input", "huge-count-no-background", scenario(2**31 - 1, 100, 1, [0, 0, 800, 600], [
    relayout(0, 0, 800, 600)]))
write("display_input", "enlarge-restore", scenario(4, 100, 0, [0, 0, 800, 600], [
    node_event(1, 6), node_event(1, 6), node_event(2, 6)]))

# Scenario files: the documented example, and one of each fault a writer
# makes.
with open(os.path.join(HERE, "..", "pellory", "sample_scenario.json"), encoding="utf-8") as example:
    write("scenario", "example", example.read())
write("scenario", "default-cameras", '{"customerName":"Other","nodeCount":16}')
write("scenario", "one-camera-bmp", '{"cameras":[{"deviceId":7,"name":"Cam\u00e9ra \u20ac","channels":[3,4],'
      '"pictureWidth":5,"pictureHeight":3,"pictureFormat":"BMP","events":[{"code":"Snapshot","intervalMs":50}]}],'
      '"nodeCameras":[{"deviceId":7,"channel":4}]}')
write("scenario", "syntax", '{\n  "nodeCount": 4,\n  "cameras": [ }\n}')
write("scenario", "wrong-types", '{"nodeCount":"4","cameras":[{"deviceId":"1","channels":[0.5]}]}')
write("scenario", "unknown-member", '{"cameras":[{"deviceId":1,"channels":[0],"pictureWidht":640}]}')
write("scenario", "impossible", '{"cameras":[{"deviceId":1,"channels":[0],"pictureWidth":0,'
      '"events":[{"code":"Snapshot","intervalMs":10}]}]}')
write("scenario", "shared-channel", '{"cameras":[{"deviceId":1,"channels":[0]},{"deviceId":2,"channels":[0]}]}')
