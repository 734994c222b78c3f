// Serves the JavaScript port of the reference recognizers over stdin/stdout, one JSON
// request per line and one JSON reply per line, so one node process answers a whole run.
//
//   {"op": "parse", "model": "NumberModel", "texts": ["三百", "第二"]}
//     -> {"results": [[{"text": "三百", "start": 0, "end": 1, "typeName": "number", "resolution": {...}}], []]}
//   {"op": "parse", "model": "DateTimeModel", "texts": ["明天"], "references": ["2016-11-07T16:12:00"]}
//     (a reference is a wall-clock time, read as local time; null or none given means now)
//   {"op": "time", "model": "NumberModel", "texts": [...], "rounds": 3, "min_seconds": 0.5}
//     -> {"round_seconds": [...], "found": 1234}      (timed here, so process start is not counted)
//   {"op": "info"} -> {"versions": {...}, "build_seconds": 0.12, "model_seconds": {...}}
//
// Offsets are those of the port: UTF-16 code units.
'use strict';

const readline = require('readline');

const started = process.hrtime.bigint();
const number = require('@microsoft/recognizers-text-number');
const withUnit = require('@microsoft/recognizers-text-number-with-unit');
const dateTime = require('@microsoft/recognizers-text-date-time');
const numberRecognizer = new number.NumberRecognizer(number.Culture.Chinese);
const unitRecognizer = new withUnit.NumberWithUnitRecognizer(withUnit.Culture.Chinese);
const dateTimeRecognizer = new dateTime.DateTimeRecognizer(dateTime.Culture.Chinese);
const buildSeconds = Number(process.hrtime.bigint() - started) / 1e9;

const getters = {
  NumberModel: () => numberRecognizer.getNumberModel(),
  OrdinalModel: () => numberRecognizer.getOrdinalModel(),
  PercentModel: () => numberRecognizer.getPercentageModel(),
  AgeModel: () => unitRecognizer.getAgeModel(),
  CurrencyModel: () => unitRecognizer.getCurrencyModel(),
  TemperatureModel: () => unitRecognizer.getTemperatureModel(),
  DimensionModel: () => unitRecognizer.getDimensionModel(),
  DateTimeModel: () => dateTimeRecognizer.getDateTimeModel(),
};
const models = {};
const modelSeconds = {};

function model(name) {
  if (!(name in models)) {
    if (!(name in getters)) throw new Error(`unknown model ${name}`);
    const t0 = process.hrtime.bigint();
    models[name] = getters[name]();
    modelSeconds[name] = Number(process.hrtime.bigint() - t0) / 1e9;
  }
  return models[name];
}

function plain(result) {
  return {
    text: result.text, start: result.start, end: result.end,
    typeName: result.typeName, resolution: result.resolution === undefined ? null : result.resolution,
  };
}

function version(pkg) {
  try { return require(`${pkg}/package.json`).version; } catch (e) { return null; }
}

function timeRounds(m, texts, rounds, minSeconds) {
  const roundSeconds = [];
  let found = 0;
  for (const text of texts) found += m.parse(text).length;  // warm-up round, not counted
  for (let r = 0; r < rounds; r++) {
    let passes = 0;
    const t0 = process.hrtime.bigint();
    let elapsed = 0;
    do {
      for (const text of texts) found += m.parse(text).length;
      passes++;
      elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
    } while (elapsed < minSeconds);
    roundSeconds.push(elapsed / passes);
  }
  return { round_seconds: roundSeconds, found };
}

function handle(request) {
  switch (request.op) {
    case 'parse': {
      const refs = request.references || [];
      // An ISO date-time without a zone is local time in JavaScript: the wall clock, as the cases mean it.
      const at = (i) => (refs[i] ? new Date(refs[i]) : new Date());
      return { results: request.texts.map((t, i) => model(request.model).parse(t, at(i)).map(plain)) };
    }
    case 'time':
      return timeRounds(model(request.model), request.texts, request.rounds || 3, request.min_seconds || 0);
    case 'info':
      return {
        versions: {
          '@microsoft/recognizers-text-number': version('@microsoft/recognizers-text-number'),
          '@microsoft/recognizers-text-number-with-unit': version('@microsoft/recognizers-text-number-with-unit'),
          '@microsoft/recognizers-text-date-time': version('@microsoft/recognizers-text-date-time'),
          node: process.version,
        },
        build_seconds: buildSeconds,
        model_seconds: modelSeconds,
        rss_bytes: process.memoryUsage().rss,
      };
    default:
      throw new Error(`unknown op ${request.op}`);
  }
}

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
lines.on('line', (line) => {
  if (!line.trim()) return;
  let reply;
  try {
    reply = handle(JSON.parse(line));
  } catch (e) {
    reply = { error: String(e && e.stack ? e.stack : e) };
  }
  process.stdout.write(JSON.stringify(reply) + '\n');
});
