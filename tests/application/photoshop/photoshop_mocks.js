// Stand-ins for the Photoshop objects the scripts use. `scene` sets up the documents; `log`
// records what the scripts did; `native.writePng` writes the exported picture.
var log = [];
var recorded = {};

function charIDToTypeID(s) { return "c:" + s; }
function stringIDToTypeID(s) { return "s:" + s; }
var DialogModes = { NO: "NO", ALL: "ALL" };
var SaveDocumentType = { PNG: "PNG", JPEG: "JPEG" };
var ExportType = { SAVEFORWEB: "SAVEFORWEB" };
var SaveOptions = { DONOTSAVECHANGES: "DONOTSAVECHANGES", SAVECHANGES: "SAVECHANGES" };

function UnitValue(v) { this.v = v; }
UnitValue.prototype.as = function (unit) {
    if (unit !== "px") throw new Error("unit " + unit);
    return this.v;
};

function File(path) { this.path = path; }
function ExportOptionsSaveForWeb() {}

function Document(name, w, h, layers) {
    this.name = name;
    this.width = new UnitValue(w);
    this.height = new UnitValue(h);
    this.layers = [];
    for (var i = 0; i < layers; i++) this.layers.push({ name: "layer " + i });
    this.closed = null;
}
Document.prototype.duplicate = function (name, merge) {
    log.push("duplicate " + name + " " + merge);
    var copy = new Document(name, this.width.v, this.height.v, this.layers.length);
    app.activeDocument = copy;
    return copy;
};
Document.prototype.exportDocument = function (file, type, options) {
    log.push("export " + type + " " + options.format + " PNG8=" + options.PNG8 + " profile=" + options.includeProfile);
    recorded.exportPath = file.path;
    native.writePng(file.path, this.width.v, this.height.v);
};
Document.prototype.close = function (how) {
    this.closed = how;
    log.push("close " + this.name + " " + how);
};

var app = (function () {
    var active = null;
    var a = {
        open: function (file) { log.push("open"); recorded.openPath = file.path; },
        selectedLayers: 0
    };
    Object.defineProperty(a, "activeDocument", {
        get: function () {
            if (!active) throw new Error("No such element");
            return active;
        },
        set: function (d) { active = d; }
    });
    a.hasDocument = function () { return active !== null; };
    return a;
})();

function ActionReference() { this.items = []; }
ActionReference.prototype.putEnumerated = function (c, t, v) { this.items.push([c, t, v].join("/")); };
ActionReference.prototype.putClass = function (c) { this.items.push(c); };

function ActionDescriptor() { this.keys = {}; }
ActionDescriptor.prototype.putReference = function (k, r) { this.keys[k] = r; };
ActionDescriptor.prototype.putInteger = function (k, v) { this.keys[k] = v; };
ActionDescriptor.prototype.putBoolean = function (k, v) { this.keys[k] = v; };
ActionDescriptor.prototype.putUnitDouble = function (k, unit, v) { this.keys[k] = { unit: unit, value: v }; };
ActionDescriptor.prototype.putEnumerated = function (k, t, v) { this.keys[k] = t + "/" + v; };
ActionDescriptor.prototype.putClass = function (k, c) { this.keys[k] = c; };
ActionDescriptor.prototype.putObject = function (k, c, d) { this.keys[k] = { cls: c, desc: d }; };
ActionDescriptor.prototype.putData = function (k, s) { this.keys[k] = s; recorded[k] = s; };
ActionDescriptor.prototype.hasKey = function (k) { return this.keys.hasOwnProperty(k); };
ActionDescriptor.prototype.getList = function (k) { return this.keys[k]; };

function executeActionGet(reference) {
    var d = new ActionDescriptor();
    if (app.selectedLayers > 0) {
        var n = app.selectedLayers;
        d.keys["s:targetLayers"] = {
            count: n,
            getReference: function (i) { return { getIndex: function () { return i + 1; } }; }
        };
    }
    return d;
}

function executeAction(id, d, mode) {
    if (mode !== DialogModes.NO) throw new Error("dialog mode " + mode);
    if (id === "c:Mk  " && d.keys["c:Usng"] instanceof ActionReference) {
        log.push("make document from " + d.keys["c:Usng"].items.join(",") + " version " + d.keys["c:Vrsn"]);
        var source = app.activeDocument;
        app.activeDocument = new Document("from layers", source.width.v, source.height.v, app.selectedLayers);
    } else if (id === "c:Mk  ") {
        log.push("make " + d.keys["c:null"].items.join(",") + " " + d.keys["c:Usng"].cls + " " + d.keys["c:Usng"].desc.keys["c:Type"]);
    } else if (id === "c:ImgS") {
        var doc = app.activeDocument;
        var w = doc.width.v, h = doc.height.v;
        if (d.keys["c:Wdth"]) {
            doc.height = new UnitValue(Math.round(h * d.keys["c:Wdth"].value / w));
            doc.width = new UnitValue(d.keys["c:Wdth"].value);
        } else {
            doc.width = new UnitValue(Math.round(w * d.keys["c:Hght"].value / h));
            doc.height = new UnitValue(d.keys["c:Hght"].value);
        }
        log.push("image size " + d.keys["c:Intr"] + " styles=" + d.keys["s:scaleStyles"] + " constrain=" + d.keys["c:CnsP"]);
    } else if (id === "c:setd") {
        var t = d.keys["c:T   "];
        log.push("set " + d.keys["c:null"].items.join(",") + " " + t.cls + " " + t.desc.keys["s:lookupType"] + " " + t.desc.keys["s:LUTFormat"]);
    } else {
        throw new Error("unexpected action " + id);
    }
}
