// Reads a JSON array of statements (as they reached SQL Server) from the file named on the command line and
// prints a JSON array of the ones that do not hold: {sql, problem}. Empty array: every statement holds.
//
// node-sql-parser's T-SQL grammar rejects what is not T-SQL syntax, but it is lenient: it accepts any function
// name and some clauses of other dialects (LIMIT, BEGIN IMMEDIATE, CAST(... AS TEXT)), and it checks no names
// against a schema. Those gaps were judged by hand; the SQLite forms the program also builds are listed below
// so that one leaking into a server statement is caught all the same.
'use strict';
const fs = require('fs');
const { Parser } = require('node-sql-parser');

const sqliteOnly = [
    [/\bLIMIT\s+\d/i, 'LIMIT is not T-SQL (TOP is)'],
    [/\blast_insert_rowid\s*\(/i, 'last_insert_rowid() is SQLite'],
    [/\bLENGTH\s*\(/i, 'LENGTH() is SQLite (LEN on the server)'],
    [/\bCOLLATE\s+NOCASE\b/i, 'NOCASE is an SQLite collation'],
    [/\bBEGIN\s+IMMEDIATE\b/i, 'BEGIN IMMEDIATE is SQLite'],
    [/\bAS\s+TEXT\s*\)/i, 'CAST(... AS TEXT) is SQLite (text is deprecated on the server)'],
    [/\bIFNULL\s*\(/i, 'IFNULL() is SQLite (ISNULL or COALESCE)'],
    [/\bPRAGMA\b/i, 'PRAGMA is SQLite'],
];

const statements = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const parser = new Parser();
const problems = [];
for (const sql of statements) {
    const leak = sqliteOnly.find(([pattern]) => pattern.test(sql));
    if (leak) {
        problems.push({ sql, problem: leak[1] });
        continue;
    }
    try {
        parser.astify(sql, { database: 'transactsql' });
    } catch (e) {
        problems.push({ sql, problem: String(e.message).slice(0, 300) });
    }
}
process.stdout.write(JSON.stringify(problems));
