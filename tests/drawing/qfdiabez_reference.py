#!/usr/bin/env python3
"""Independent reference of the curve test window's computations, from which
the tables of tests/drawing/QFDIABEZ_curves_test.cpp were taken.

Bezier curves: numpy float32 numerators summed term by term, sampling by
repeated addition of 0.0025 (cubic, double denominator) and 0.005 (quadratic,
float32 denominator). Arcs: the centre and lambda by the SVG standard's (W3C implementation notes)
endpoint-to-centre conversion (svg()), and the dots by the window's own steps
with the exact arccosine (arc()). Run with a python3 that has numpy."""
import math
import numpy as np

def cubic(P, w):
    out=[]; t=0.0
    while t<=1:
        s=1-t; b=[s**3,3*t*s*s,3*t*t*s,t**3]
        d=b[0]+w*b[1]+w*b[2]+b[3]
        ws=[1,w,w,1]
        nx=np.float32(0); ny=np.float32(0)
        for i in range(4):
            nx=np.float32(float(nx)+ws[i]*P[i][0]*b[i]); ny=np.float32(float(ny)+ws[i]*P[i][1]*b[i])
        out.append((float(nx)/d,float(ny)/d)); t+=0.0025
    return out,t-0.0025
def quad(P,w):
    out=[];t=0.0
    while t<=1:
        s=1-t;b=[s*s,2*t*s,t*t];ws=[1,w,1]
        d=np.float32(0)
        for i in range(3): d=np.float32(float(d)+ws[i]*b[i])
        nx=np.float32(0);ny=np.float32(0)
        for i in range(3):
            nx=np.float32(float(nx)+ws[i]*P[i][0]*b[i]); ny=np.float32(float(ny)+ws[i]*P[i][1]*b[i])
        out.append((float(nx)/float(d),float(ny)/float(d)));t+=0.005
    return out,t-0.005
P=[(50,50),(150,250),(350,50),(450,250)]
for w in [1,16,1/16,2**(5/8)]:
    o,tl=cubic(P,w); print('cubic',w,len(o),repr(tl),o[0],o[100],o[237],o[-1])
    o,tl=quad(P[:3],w); print('quad',w,len(o),repr(tl),o[0],o[77],o[-1])
# SVG centre
def svg(x1,y1,x2,y2,rx,ry,phi_deg,fA,fS):
    phi=math.radians(phi_deg); c,s=math.cos(phi),math.sin(phi)
    dx,dy=(x1-x2)/2,(y1-y2)/2
    x1p=c*dx+s*dy; y1p=-s*dx+c*dy
    rx,ry=abs(rx),abs(ry)
    L=x1p**2/rx**2+y1p**2/ry**2
    lam=max(1,math.sqrt(L))
    if L>1: rx*=math.sqrt(L); ry*=math.sqrt(L)
    num=rx*rx*ry*ry-rx*rx*y1p*y1p-ry*ry*x1p*x1p
    den=rx*rx*y1p*y1p+ry*ry*x1p*x1p
    k=math.sqrt(max(0,num/den))*( -1 if fA==fS else 1)
    cxp=k*rx*y1p/ry; cyp=-k*ry*x1p/rx
    return lam, c*cxp-s*cyp+(x1+x2)/2, s*cxp+c*cyp+(y1+y2)/2
for case in [(50,50,150,250,100,50,50,0,0),(50,50,150,250,100,50,50,1,0),(50,50,150,250,100,50,50,0,1),(50,50,150,250,100,50,50,1,1),
             (120,80,400,210,200,130,33,1,0),(100,100,300,150,30,20,10,0,1),(10,290,570,5,300,150,300,1,1)]:
    print('arc',case,svg(*case))
PI=3.14159265358979; TPI=6.28318530717958
def arc(x1,y1,x2,y2,rx,ry,ang,fA,fS):
    phi=ang/180*PI; rx=abs(rx); ry=abs(ry)
    if rx==0: rx=0.001
    if ry==0: ry=0.001
    if x1==x2 and y1==y2: return None
    c,s=math.cos(phi),math.sin(phi)
    x1p=c*(x1-x2)/2+s*(y1-y2)/2; y1p=-s*(x1-x2)/2+c*(y1-y2)/2
    if x1p==0: x1p=0.01
    if y1p==0: y1p=0.01
    lam=math.sqrt(x1p**2/rx**2+y1p**2/ry**2)
    if not lam>1: lam=1
    rx*=lam; ry*=lam
    q=(rx*rx*ry*ry-rx*rx*y1p*y1p-ry*ry*x1p*x1p)/(rx*rx*y1p*y1p+ry*ry*x1p*x1p)
    sq=math.sqrt(abs(q))
    if fA==fS: sq=-sq
    cxp=sq*rx*y1p/ry; cyp=-sq*ry*x1p/rx
    mx,my=(x1+x2)/2,(y1+y2)/2
    C=(c*cxp-s*cyp+mx, s*cxp+c*cyp+my); Cs=(-c*cxp+s*cyp+mx,-s*cxp-c*cyp+my)
    E=lambda cc,t:(c*rx*math.cos(t)-s*ry*math.sin(t)+cc[0], s*rx*math.cos(t)+c*ry*math.sin(t)+cc[1])
    ux,uy=(x1p-cxp)/rx,(y1p-cyp)/ry
    n=math.hypot(ux,uy) or 1e-18
    t1=math.acos(max(-1,min(1,ux/n))); flag=False
    a=E(C,t1); b=E(C,-t1)
    if math.dist(b,(x1,y1))<math.dist(a,(x1,y1)): t1=-t1; flag=True
    if t1<0: t1+=TPI
    vx,vy=(-x1p-cxp)/rx,(-y1p-cyp)/ry
    n=math.hypot(ux,uy)*math.hypot(vx,vy) or 1e-18
    dt=math.acos(max(-1,min(1,(ux*vx+uy*vy)/n)))
    if lam>1: dt=PI
    if dt<0: dt+=TPI
    if fA and dt<PI: dt=TPI-dt
    if not fA and dt>PI: dt=TPI-dt
    if not fS: dt=-dt
    h=0.01 if dt>0 else -0.01
    dots=[]
    def run(cc,f,to,st,code):
        t=f
        while (t<=to if st>0 else t>=to):
            p=E(cc,t); dots.append((float(np.float32(p[0])),float(np.float32(p[1])),code)); t+=st
    run(Cs,t1,t1+TPI,0.01,4); run(C,t1,t1+TPI,0.01,2); run(C,t1,t1+dt,h,1)
    dots.append((C[0],C[1],6)); dots.append((Cs[0],Cs[1],6)); p=E(C,t1); dots.append((p[0],p[1],7))
    return lam,flag,t1,dt,dots
for case in [(50,50,150,250,100,50,50,0,0),(50,50,150,250,100,50,50,1,0),(50,50,150,250,100,50,50,0,1),(50,50,150,250,100,50,50,1,1),
             (120,80,400,210,200,130,33,1,0),(120,80,400,210,200,130,33,0,0),(100,100,300,150,30,20,10,0,1),(10,290,570,5,300,150,300,1,1)]:
    lam,flag,t1,dt,d=arc(*case)
    cnt=[sum(1 for x in d if x[2]==k) for k in (4,2,1)]
    arcd=[x for x in d if x[2]==1]
    print('{%s, %r, %d, %.10f, %.10f, %d, %d, %d, %.6f, %.6f, %.6f, %.6f},' % (', '.join(map(str,case[:7]))+', '+('true' if case[7] else 'false')+', '+('true' if case[8] else 'false'), lam, flag, t1, dt, cnt[0],cnt[1],cnt[2], arcd[0][0],arcd[0][1],arcd[-1][0],arcd[-1][1]))
