// Adds a Color Lookup adjustment layer to the active document and fills it with the look-up
// table, given as an ICC device link and as 3DL text.
var make = new ActionDescriptor();
var layerClass = new ActionReference();
layerClass.putClass(charIDToTypeID("AdjL"));
make.putReference(charIDToTypeID("null"), layerClass);
var layer = new ActionDescriptor();
layer.putClass(charIDToTypeID("Type"), stringIDToTypeID("colorLookup"));
make.putObject(charIDToTypeID("Usng"), charIDToTypeID("AdjL"), layer);
executeAction(charIDToTypeID("Mk  "), make, DialogModes.NO);

var set = new ActionDescriptor();
var target = new ActionReference();
target.putEnumerated(charIDToTypeID("AdjL"), charIDToTypeID("Ordn"), charIDToTypeID("Trgt"));
set.putReference(charIDToTypeID("null"), target);
var lookup = new ActionDescriptor();
lookup.putEnumerated(stringIDToTypeID("lookupType"), stringIDToTypeID("colorLookupType"), stringIDToTypeID("3DLUT"));
lookup.putData(stringIDToTypeID("profile"), "%1");
lookup.putEnumerated(stringIDToTypeID("LUTFormat"), stringIDToTypeID("LUTFormatType"), stringIDToTypeID("LUTFormat3DL"));
lookup.putData(stringIDToTypeID("LUT3DFileData"), "%2");
set.putObject(charIDToTypeID("T   "), stringIDToTypeID("colorLookup"), lookup);
executeAction(charIDToTypeID("setd"), set, DialogModes.NO);
