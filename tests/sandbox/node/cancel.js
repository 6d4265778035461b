// Drives the sandbox with tedious: logs in, starts a statement that the sandbox delays (or, with
// "rows", one whose 500,000 rows are being sent), cancels it while it runs (at its first row),
// then checks that the same connection still answers. Prints one line per step; exits non-zero
// when a step fails. Usage: node cancel.js PORT USER PASSWORD DATABASE [encrypt|clear] [rows]
'use strict';
const { Connection, Request } = require('tedious');

const [port, user, password, database, encrypt, what] = process.argv.slice(2);
const give_up = setTimeout(() => { console.log('FAIL timed out'); process.exit(3); }, 30000);

const connection = new Connection({
  server: '127.0.0.1',
  authentication: { type: 'default', options: { userName: user, password } },
  options: { port: Number(port), database, encrypt: encrypt === 'encrypt', trustServerCertificate: true,
             requestTimeout: 20000, connectTimeout: 10000 },
});

function run(sql, onRow) {
  return new Promise((resolve) => {
    const request = new Request(sql, (err, rowCount) => resolve({ err, rowCount, request }));
    if (onRow) request.on('row', onRow);
    connection.execSql(request);
  });
}

connection.on('error', (err) => { console.log('FAIL connection error ' + err.message); process.exit(2); });
connection.connect(async (err) => {
  if (err) { console.log('FAIL connect ' + err.message); process.exit(2); }
  console.log('connected');
  const started = Date.now();
  const slow = new Promise((resolve) => {
    if (what === 'rows') {
      const request = new Request("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
                                  + "SELECT i, 'row ' + CAST(i AS nvarchar(10)) AS Label FROM n", (e) => resolve(e));
      let cancelled = false;
      request.on('row', () => { if (!cancelled) { cancelled = true; request.cancel(); } });
      connection.execSql(request);
      return;
    }
    const request = new Request("SELECT 'slow' AS Slow", (e) => resolve(e));
    connection.execSql(request);
    setTimeout(() => request.cancel(), 300);
  });
  const cancelErr = await slow;
  console.log('cancelled ' + (cancelErr ? cancelErr.code : 'none') + ' after ' + (Date.now() - started) + ' ms');
  const values = [];
  const after = await run("SELECT 'after' AS Next", (columns) => values.push(columns[0].value));
  if (after.err) { console.log('FAIL next ' + after.err.message); process.exit(1); }
  console.log('next ' + values.join(','));
  clearTimeout(give_up);
  connection.close();
});
