#!/usr/bin/python3
"""Seeds of the image and terrain readers written by other programs, made at
fuzz time (nothing is committed): GDAL (the osgeo bindings of the system's
python), libtiff's tiffcp and ImageMagick's convert, each only when it is
installed. Files land in <seeds>/<target>/ beside those of quorel_fuzz_seeds.

Variants: TIFF in strips and tiles, compressed, big-endian, palette and
BigTIFF; BMP of 1, 4, 8 and 24 bits; Arc ASCII grids with and without
NODATA_value, LF and CR LF; GridFloat in both byte orders, with data of another
length and other formats' files (NetCDF, ERDAS Imagine, PNG, JPEG) as data;
GDAL's XYZ on cell centres with blank, comma and tab separators, LF and CR LF;
BIL; DTED of levels 0 and 1; USGS DEM.

  /usr/bin/python3 fuzz/foreign_seeds.py <seeds>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

seeds = sys.argv[1]
work = tempfile.mkdtemp(prefix="quorel-foreign-seeds-")
made = {}


def seed(target, name, data):
    d = os.path.join(seeds, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)
    made[target] = made.get(target, 0) + 1


def read(path):
    with open(path, "rb") as f:
        return f.read()


def w(name):
    return os.path.join(work, name)


def run(*cmd):
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def tiff(name, path):
    data = read(path)
    seed("fuzz_tiff_header", name, data)
    seed("fuzz_tiff_import", name, data)


def with_gdal():
    try:
        from osgeo import gdal
        import numpy as np
    except ImportError:
        print("foreign_seeds: no GDAL python bindings, GDAL seeds left out")
        return
    gdal.UseExceptions()
    gdal.PushErrorHandler("CPLQuietErrorHandler")

    def source(cols, rows, bands, dtype, nodata=None):
        ds = gdal.GetDriverByName("MEM").Create("", cols, rows, bands, dtype)
        ds.SetGeoTransform([4000.0, 25.0, 0.0, 52000.0, 0.0, -25.0])
        y, x = np.mgrid[0:rows, 0:cols]
        for b in range(1, bands + 1):
            a = (x * 29 + y * 13 + b * 50) % 250 + (x == y) * 3.25
            if dtype == gdal.GDT_Int16:
                a = a * 7 - 300
            band = ds.GetRasterBand(b)
            if nodata is not None:
                a[1, 1] = nodata
                band.SetNoDataValue(nodata)
            band.WriteArray(a)
        return ds

    def translate(name, src, fmt, options=None, **kw):
        try:
            gdal.Translate(w(name), src, format=fmt, creationOptions=options or [], **kw)
            return True
        except RuntimeError as e:
            print("foreign_seeds: GDAL %s %s: %s" % (fmt, name, e))
            return False

    # TIFF: types, layouts, compressions, byte orders, BigTIFF, palette.
    tifs = [
        ("byte_strip", 9, 7, 1, gdal.GDT_Byte, []),
        ("uint16", 9, 7, 1, gdal.GDT_UInt16, []),
        ("int16_big_endian", 9, 7, 1, gdal.GDT_Int16, ["ENDIANNESS=BIG"]),
        ("float32", 9, 7, 1, gdal.GDT_Float32, []),
        ("float64", 5, 4, 1, gdal.GDT_Float64, []),
        ("rgb_pixel", 9, 7, 3, gdal.GDT_Byte, []),
        ("rgb_band", 9, 7, 3, gdal.GDT_Byte, ["INTERLEAVE=BAND"]),
        ("tiled", 20, 18, 1, gdal.GDT_Byte, ["TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"]),
        ("tiled_float32", 20, 18, 1, gdal.GDT_Float32, ["TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"]),
        ("bigtiff", 9, 7, 1, gdal.GDT_Byte, ["BIGTIFF=YES"]),
        ("bigtiff_tiled", 20, 18, 1, gdal.GDT_Int16, ["BIGTIFF=YES", "TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16"]),
        ("lzw", 9, 7, 1, gdal.GDT_Byte, ["COMPRESS=LZW"]),
        ("deflate", 9, 7, 1, gdal.GDT_Int16, ["COMPRESS=DEFLATE"]),
        ("packbits", 9, 7, 1, gdal.GDT_Byte, ["COMPRESS=PACKBITS"]),
        ("rows_per_strip_2", 9, 7, 1, gdal.GDT_Byte, ["BLOCKYSIZE=2"]),
        ("nbits4", 9, 7, 1, gdal.GDT_Byte, ["NBITS=4"]),
    ]
    for name, cols, rows, bands, dtype, options in tifs:
        if translate(name + ".tif", source(cols, rows, bands, dtype), "GTiff", options):
            tiff("gdal_" + name + ".tif", w(name + ".tif"))
    pal = source(9, 7, 1, gdal.GDT_Byte)
    ct = gdal.ColorTable()
    for i in range(256):
        ct.SetColorEntry(i, (i, 255 - i, (i * 7) % 256, 255))
    pal.GetRasterBand(1).SetRasterColorTable(ct)
    if translate("palette.tif", pal, "GTiff"):
        tiff("gdal_palette.tif", w("palette.tif"))

    # BMP: grey (GDAL writes a palette) and RGB.
    for name, bands in (("grey", 1), ("rgb", 3)):
        if translate(name + ".bmp", source(9, 7, bands, gdal.GDT_Byte), "BMP"):
            seed("fuzz_bmp_header", "gdal_" + name + ".bmp", read(w(name + ".bmp")))

    # Arc ASCII grids: with and without NODATA_value, integer and real, LF and CR LF.
    grids = [
        ("nodata", gdal.GDT_Float32, -9999.0, []),
        ("plain", gdal.GDT_Float32, None, ["DECIMAL_PRECISION=3"]),
        ("int", gdal.GDT_Int16, None, []),
        ("int_nodata", gdal.GDT_Int16, -32768, []),
    ]
    for name, dtype, nodata, options in grids:
        if translate(name + ".asc", source(8, 6, 1, dtype, nodata), "AAIGrid", options):
            data = read(w(name + ".asc"))
            seed("fuzz_agr_import", "gdal_" + name + ".asc", data)
            seed("fuzz_agr_import", "gdal_" + name + "_crlf.asc", crlf(data))

    # GridFloat (EHdr .flt): as GDAL writes it, and both byte orders spelled out.
    if translate("g.flt", source(8, 6, 1, gdal.GDT_Float32, -9999.0), "EHdr"):
        hdr, flt = read(w("g.hdr")), read(w("g.flt"))

        def flt_seed(name, header, data):
            seed("fuzz_flt_import", name, struct.pack("<H", len(header)) + header + data)

        flt_seed("gdal_lsb.bin", hdr, flt)
        floats = struct.unpack("<%df" % (len(flt) // 4), flt)
        big = struct.pack(">%df" % len(floats), *floats)
        for order, data in ((b"MSBFIRST", big), (b"LSBFIRST", flt)):
            lines = [l for l in hdr.splitlines() if not l.lower().startswith(b"byteorder")]
            header = b"\n".join(lines + [b"byteorder     " + order]) + b"\n"
            flt_seed("gdal_" + order.decode().lower() + ".bin", header, data)
            flt_seed("gdal_" + order.decode().lower() + "_crlf.bin", crlf(header), data)
        # The classic seven-line header of a GridFloat file, big-endian.
        classic = (b"ncols         8\nnrows         6\nxllcorner     4000\nyllcorner     51850\n"
                   b"cellsize      25\nNODATA_value  -9999\nbyteorder     MSBFIRST\n")
        flt_seed("gdal_classic_msb.bin", classic, big)
        # Data of another length than the header's counts ask for.
        flt_seed("gdal_short.bin", hdr, flt[:-4])
        flt_seed("gdal_long.bin", hdr, flt + flt[:8])
        # Files of other formats of the same 8 x 6 grid behind its header.
        for name, fmt, dtype in (("g.nc", "netCDF", gdal.GDT_Float32), ("g.img", "HFA", gdal.GDT_Float32),
                                 ("g.png", "PNG", gdal.GDT_Byte), ("g.jpg", "JPEG", gdal.GDT_Byte)):
            if translate(name, source(8, 6, 1, dtype), fmt):
                flt_seed("gdal_" + fmt.lower() + "_as_flt.bin", hdr, read(w(name)))

    # BIL from EHdr as 16-bit samples: 8 x 6 samples are degree fields 7 x 5.
    if translate("g.bil", source(8, 6, 1, gdal.GDT_Int16), "EHdr"):
        data = read(w("g.bil"))
        seed("fuzz_hgt_read", "gdal_bil.bin", bytes([7, 5, 1, 4]) + data)
        seed("fuzz_hgt_read", "gdal_bil_hgt.bin", bytes([7, 5, 0x81, 5]) + data)

    # GDAL XYZ: cell centres, blank, comma and tab, LF and CR LF.
    for name, sep in (("blank", " "), ("comma", ","), ("tab", "\t")):
        if translate(name + ".xyz", source(8, 6, 1, gdal.GDT_Float32), "XYZ", ["COLUMN_SEPARATOR=" + sep]):
            data = read(w(name + ".xyz"))
            seed("fuzz_list_import", "gdal_" + name + ".xyz", data)
            seed("fuzz_list_import", "gdal_" + name + "_crlf.xyz", crlf(data))
    if translate("header.xyz", source(6, 4, 1, gdal.GDT_Int16), "XYZ", ["ADD_HEADER_LINE=YES"]):
        seed("fuzz_list_import", "gdal_header.xyz", read(w("header.xyz")))

    # DTED level 1 of a widened cell (north of 50 degrees: 601 x 1201 samples).
    ds = gdal.GetDriverByName("MEM").Create("", 601, 1201, 1, gdal.GDT_Int16)
    ds.SetGeoTransform([8.0 - 0.5 / 600, 1.0 / 600, 0, 53.0 + 0.5 / 1200, 0, -1.0 / 1200])
    y, x = np.mgrid[0:1201, 0:601]
    ds.GetRasterBand(1).WriteArray(((x * 3 + y * 2) % 900 - 20).astype(np.int16))
    srs = gdal.osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    ds.SetProjection(srs.ExportToWkt())
    if translate("e008n52.dt1", ds, "DTED"):
        # First byte: latitude 52, missing value "0", level 1; second: reduction 1.
        seed("fuzz_dted_read", "gdal_widened.dt1", bytes([1, 1]) + read(w("e008n52.dt1")))

    # DTED level 0 (121 x 121 samples), which the level 1 and 2 readers refuse.
    ds = gdal.GetDriverByName("MEM").Create("", 121, 121, 1, gdal.GDT_Int16)
    ds.SetGeoTransform([8.0 - 0.5 / 120, 1.0 / 120, 0, 48.0 + 0.5 / 120, 0, -1.0 / 120])
    y, x = np.mgrid[0:121, 0:121]
    ds.GetRasterBand(1).WriteArray(((x * 3 + y * 2) % 900 - 20).astype(np.int16))
    ds.SetProjection(srs.ExportToWkt())
    if translate("e008n47.dt0", ds, "DTED"):
        # First byte: latitude 47, missing value "0", level 1 (0x80: level 2).
        seed("fuzz_dted_read", "gdal_level0_as_dt1.dt0", bytes([0, 1]) + read(w("e008n47.dt0")))
        seed("fuzz_dted_read", "gdal_level0_as_dt2.dt0", bytes([0x80, 1]) + read(w("e008n47.dt0")))

    # USGS DEM of a small geographic grid.
    ds = gdal.GetDriverByName("MEM").Create("", 7, 6, 1, gdal.GDT_Int16)
    ds.SetGeoTransform([8.0, 1.0 / 120, 0, 52.05, 0, -1.0 / 120])
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray((np.arange(42).reshape(6, 7) * 11).astype(np.int16))
    if translate("g.dem", ds, "USGSDEM", ["PRODUCT=DEFAULT"]):
        seed("fuzz_dem_parser", "gdal.dem", read(w("g.dem")))


def with_tiffcp():
    if not shutil.which("tiffcp") or not os.path.exists(w("byte_strip.tif")):
        return
    for name, opts in (("tiled", ["-t", "-w", "16", "-l", "16"]), ("strips_3", ["-s", "-r", "3"]),
                       ("msb", ["-B"]), ("lzw", ["-c", "lzw"]), ("separate", ["-p", "separate"])):
        src = w("rgb_pixel.tif") if name == "separate" else w("byte_strip.tif")
        if os.path.exists(src) and run("tiffcp", *opts, src, w("cp_" + name + ".tif")):
            tiff("tiffcp_" + name + ".tif", w("cp_" + name + ".tif"))


def with_imagemagick():
    convert = shutil.which("magick") or shutil.which("convert")
    if not convert:
        print("foreign_seeds: no ImageMagick, its seeds left out")
        return
    base = [convert, "-size", "9x7", "gradient:black-white"]
    rgb = [convert, "-size", "9x7", "gradient:red-blue"]
    cases = [
        ("fuzz_bmp_header", "im_bmp3_rgb.bmp", rgb + ["-type", "TrueColor", "BMP3:%s"]),
        ("fuzz_bmp_header", "im_bmp3_palette.bmp", base + ["-type", "Palette", "BMP3:%s"]),
        ("fuzz_bmp_header", "im_bmp3_4bit.bmp", base + ["-colors", "16", "-type", "Palette", "BMP3:%s"]),
        ("fuzz_bmp_header", "im_bmp_1bit.bmp", base + ["-monochrome", "BMP3:%s"]),
        ("fuzz_bmp_header", "im_bmp4.bmp", rgb + ["BMP:%s"]),
        ("fuzz_tiff_import", "im_grey8.tif", base + ["-depth", "8", "-compress", "none", "TIFF:%s"]),
        ("fuzz_tiff_import", "im_grey16.tif", base + ["-depth", "16", "-compress", "none", "TIFF:%s"]),
        ("fuzz_tiff_import", "im_rgb.tif", rgb + ["-depth", "8", "-compress", "none", "TIFF:%s"]),
        ("fuzz_tiff_import", "im_msb.tif", rgb + ["-endian", "MSB", "-compress", "none", "TIFF:%s"]),
        ("fuzz_tiff_import", "im_float.tif", base + ["-define", "quantum:format=floating-point", "-depth", "32",
                                                     "-compress", "none", "TIFF:%s"]),
    ]
    for target, name, cmd in cases:
        out = w(name)
        if run(*[c.replace("%s", out) for c in cmd]):
            data = read(out)
            seed(target, name, data)
            if target == "fuzz_tiff_import":
                seed("fuzz_tiff_header", name, data)


try:
    with_gdal()
    with_tiffcp()
    with_imagemagick()
finally:
    shutil.rmtree(work, ignore_errors=True)
print("foreign_seeds: " + ", ".join("%s %d" % (t, n) for t, n in sorted(made.items())))
